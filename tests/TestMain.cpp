// The main() of a folder's test program: runs the test named by the first argument
// with the rest of the arguments, as its own program would have.

#include "TestRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, TestRegistry::TMain> &Tests() {
  static std::map<std::string, TestRegistry::TMain> tests;
  return tests;
}

}  // namespace

bool TestRegistry::Add(const char *file, TMain main) {
  std::string name = file;
  name = name.substr(name.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  return Tests().emplace(name, main).second;
}

int main(int argc, char *argv[]) {
  const auto test = argc > 1 ? Tests().find(argv[1]) : Tests().end();
  if (test == Tests().end()) {
    std::fprintf(stderr, "Usage: %s TEST [Qt Test options]\nTests:", argv[0]);
    for (const auto &[name, main] : Tests()) std::fprintf(stderr, " %s", name.c_str());
    std::fprintf(stderr, "\n");
    return 2;
  }
  // The test sees its own name as the program's.
  argv[1] = argv[0];
  return test->second(argc - 1, argv + 1);
}
