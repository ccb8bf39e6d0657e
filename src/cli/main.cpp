// lumivatra-cli: the operations of the Lumivatra window from a command line, for
// production lines and scripts. No window and no display: Qt Core only.

#include "cli/Progress.h"
#include "cli/Run.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Progress draws its bar only on a terminal.
bool ErrorsGoToATerminal() {
#ifdef Q_OS_UNIX
  return ::isatty(STDERR_FILENO) == 1;
#else
  return false;
#endif
}

}  // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("lumivatra-cli"));
  QFile out;
  QFile err;
  out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
  err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
  TProgress::CatchInterrupt();
  return int(RunCommandLine(QCoreApplication::arguments().mid(1), out, err, ErrorsGoToATerminal()));
}
