#pragma once

// The program's own command-line options, taken out of the parameters before the
// rest goes to the window (where "/PROIZVODNJA" must stay the first parameter):
//   --simulate [PROFILE]   serve the built-in simulator (profile "nivux" by default)
//   --fw A.B.C.D           with --simulate: the simulated encoder's firmware version
//   --part TEXT            with --simulate: the simulated encoder's part number
//   --screenshot FILE      once an encoder is identified, save the window as PNG and quit
//   --quit-after MS        with --screenshot: give up waiting after MS milliseconds
//   --port PATH            search this serial port instead of the computer's own
//   --log-file PATH        log the run there instead of the state folder
//   --record LOCATION      the production record: an SQLite file or a PostgreSQL address
//   --require-record       no operation starts unless its record can be written
//   --version              show the program's version
//   --help                 show this text
// Any other option of the "--" form is a mistake (Qt's own options excepted); every
// other parameter goes to the window, which ignores what it does not know.

#include <QString>
#include <QStringList>

struct TStartOptions {
  bool Simulate = false;
  QString Profile = QStringLiteral("nivux");
  QString Firmware;    // "MAJOR.MINOR.COMM.BUILD", empty for the profile's own
  QString PartNumber;  // empty for the profile's own
  QString ScreenshotFile;
  int QuitAfterMs = 8000;
  QString Port;     // empty: the platform's candidate ports
  QString LogFile;  // empty: a new file in the run-log folder
  QString RecordLocation;  // empty: LUMIVATRA_RECORD, else the default file
  bool RequireRecord = false;
  bool Help = false;
  bool Version = false;
  QStringList Parameters;  // everything else, in order
  QString Error;           // empty when the options are usable
};

// arguments without the program name; profiles are the names --simulate accepts.
TStartOptions ParseStartOptions(const QStringList &arguments, const QStringList &profiles);

// defaultRecord: the file the production record goes to when nothing names another.
QString StartOptionsHelp(const QStringList &profiles, const QString &defaultRecord);
