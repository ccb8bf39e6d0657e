#pragma once

// Every test file of a folder is linked into one program, so each folder compiles,
// generates its meta-object code and links once instead of once per file. Included
// before each test file (tests/CMakeLists.txt): QTEST_MAIN and its kind no longer
// define main() but register the file's test under the file's name; TestMain.cpp
// runs the one named first on the command line ("window_tests tst_mainloop -v2"), so
// every test still runs in a process of its own, as ctest starts it.

#include <QtTest>

namespace TestRegistry {

using TMain = int (*)(int argc, char *argv[]);

// Registers a test's main under the base name of the file that defines it.
bool Add(const char *file, TMain main);

}  // namespace TestRegistry

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                     \
  static int TestMain_##TestObject(int argc, char *argv[]) {                    \
    TESTLIB_SELFCOVERAGE_START(#TestObject)                                     \
    QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();          \
    __VA_ARGS__                                                                 \
    TestObject tc;                                                              \
    QTEST_SET_MAIN_SOURCE_PATH                                                  \
    return QTest::qExec(&tc, argc, argv);                                       \
  }                                                                             \
  static const bool TestRegistered_##TestObject = TestRegistry::Add(__FILE__, &TestMain_##TestObject);
