/*
 * Turns the argument list into TStartOptions in one pass: the program's own options set fields,
 * some taking the next argument as their value, and every other argument is kept in order as a
 * parameter for the window. Unknown long options are errors, except Qt's own, which pass through
 * as parameters. Only the first error is kept, parsing goes on after it, and the --fw and --part
 * check runs once the whole list is seen. StartOptionsHelp gives the usage text with the profile
 * names and default record location filled in.
 */
#include "logic/shell/StartOptions.h"

#include <QRegularExpression>

namespace {

// Options Qt takes out of the arguments itself; it accepts them with one dash or two.
bool IsQtOption(const QString &name) {
  static const QStringList QtOptions{"platform",
                                     "platformpluginpath",
                                     "platformtheme",
                                     "plugin",
                                     "qwindowgeometry",
                                     "qwindowicon",
                                     "qwindowtitle",
                                     "geometry",
                                     "title",
                                     "icon",
                                     "reverse",
                                     "session",
                                     "testability",
                                     "style",
                                     "stylesheet",
                                     "widgetcount",
                                     "qmljsdebugger",
                                     "display",
                                     "name",
                                     "visual",
                                     "ncols",
                                     "cmap",
                                     "nograb",
                                     "dograb"};
  // Only names from the "--" form reach this test, the part before any "="; a Qt option's value
  // given as its own argument stays an ordinary parameter.
  return QtOptions.contains(name);
}

// "--name" or "--name=value": an option in the program's own form. A bare "--" is none.
bool IsLongOption(const QString &argument) {
  return argument.size() > 2 && argument.startsWith(QLatin1String("--"));
}

// "--style=fusion" gives "style"; without "=" the whole rest after the dashes.
QString LongOptionName(const QString &argument) { return argument.mid(2).section(QChar('='), 0, 0); }

}  // namespace

TStartOptions ParseStartOptions(const QStringList &arguments, const QStringList &profiles) {
  TStartOptions options;
  // Keeps only the first error, so the message names the earliest mistake even though parsing goes
  // on.
  const auto fail = [&options](const QString &error) {
    if (options.Error.isEmpty()) options.Error = error;
  };
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    const bool hasNext = i + 1 < arguments.size();
    if (argument == QLatin1String("--simulate")) {
      options.Simulate = true;
      // The profile is optional: a following word that is not an option names it.
      if (hasNext && !arguments[i + 1].startsWith(QChar('-')) && !arguments[i + 1].startsWith(QChar('/'))) {
        options.Profile = arguments[++i];
        // An unknown profile is still stored; the error lists the accepted names.
        if (!profiles.contains(options.Profile))
          fail(QStringLiteral("Unknown simulator profile \"%1\"; choose one of: %2")
                   .arg(options.Profile, profiles.join(QStringLiteral(", "))));
      }
    } else if (argument == QLatin1String("--screenshot")) {
      if (!hasNext) {
        fail(QStringLiteral("--screenshot needs a file name"));
        continue;
      }
      // Takes the next argument whatever it looks like, even one starting with "--".
      options.ScreenshotFile = arguments[++i];
    } else if (argument == QLatin1String("--quit-after")) {
      bool ok = false;
      // A missing value leaves ok false, so "--quit-after" at the end fails like "--quit-after
      // abc" or "--quit-after 0"; the value stored then is 0.
      options.QuitAfterMs = hasNext ? arguments[++i].toInt(&ok) : 0;
      if (!ok || options.QuitAfterMs <= 0)
        fail(QStringLiteral("--quit-after needs a number of milliseconds"));
    } else if (argument == QLatin1String("--record")) {
      // Any next argument is taken as the location, including one that looks like an option; only
      // an empty result fails.
      options.RecordLocation = hasNext ? arguments[++i] : QString();
      if (options.RecordLocation.isEmpty())
        fail(QStringLiteral("--record needs a file or a postgresql://user@host[:port]/database address"));
    } else if (argument == QLatin1String("--require-record")) {
      options.RequireRecord = true;
    } else if (argument == QLatin1String("--fw")) {
      static const QRegularExpression version(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
      options.Firmware = hasNext ? arguments[++i] : QString();
      // An empty value fails too, since the pattern needs four dot-separated digit groups such as
      // 2.5.8.9570.
      if (!version.match(options.Firmware).hasMatch())
        fail(QStringLiteral("--fw needs a version of four numbers, such as 2.5.8.9570"));
    } else if (argument == QLatin1String("--part")) {
      options.PartNumber = hasNext ? arguments[++i] : QString();
      if (options.PartNumber.isEmpty()) fail(QStringLiteral("--part needs a part number"));
    } else if (argument == QLatin1String("--port") || argument == QLatin1String("--log-file")) {
      const bool port = argument == QLatin1String("--port");
      QString &path = port ? options.Port : options.LogFile;
      // Unlike the others, a following long option is not taken: "--port --simulate" reports the
      // missing path and still parses --simulate. A single-dash word is taken as the path.
      path = hasNext && !IsLongOption(arguments[i + 1]) ? arguments[++i] : QString();
      if (path.isEmpty())
        fail(argument + (port ? QStringLiteral(" needs the path of a serial port")
                              : QStringLiteral(" needs the path of a file")));
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      // Help and Version only set flags; parsing continues, so errors later in the list are still
      // reported.
      options.Help = true;
    } else if (argument == QLatin1String("--version")) {
      options.Version = true;
    } else {
      // Qt's options are kept as parameters so Qt can still see them; single-dash arguments, a
      // bare "--" and plain words always land here too.
      if (IsLongOption(argument) && !IsQtOption(LongOptionName(argument)))
        fail(QStringLiteral("Unknown option \"%1\"").arg(argument));
      else
        options.Parameters << argument;
    }
  }
  // Checked after the loop because --simulate may come after --fw or --part.
  if (!options.Simulate && (!options.Firmware.isEmpty() || !options.PartNumber.isEmpty()))
    fail(QStringLiteral("--fw and --part describe the simulated encoder; they need --simulate"));
  return options;
}

QString StartOptionsHelp(const QStringList &profiles, const QString &defaultRecord) {
  // %1 takes the profile names and %2 the default record location; the kept-log count of 20 is
  // written into the text rather than taken from RunLogsKept.
  return QStringLiteral(
             "Usage: lumivatra [OPTION]... [/PROIZVODNJA]\n"
             "Service, diagnostic and configuration tool for BiSS C encoders on the U380-4K interface.\n"
             "\n"
             "  --simulate [PROFILE]  serve the built-in U380-4K simulator and connect to it\n"
             "                        (profiles: %1; default nivux)\n"
             "  --fw A.B.C.D          the simulated encoder's firmware version (the last number is\n"
             "                        the build that gates configuration features)\n"
             "  --part TEXT           the simulated encoder's part number\n"
             "  --screenshot FILE     save the window as PNG once an encoder is identified, then quit\n"
             "  --quit-after MS       with --screenshot: stop waiting after MS milliseconds (default 8000)\n"
             "  --port PATH           search only this serial port for the interface\n"
             "  --log-file PATH       log this run to PATH\n"
             "  --record LOCATION     the production record of every write and test: an SQLite file, or\n"
             "                        a PostgreSQL database the stations share (its password from\n"
             "                        ~/.pgpass or PGPASSFILE, never in the address); without it\n"
             "                        LUMIVATRA_RECORD names one, else %2\n"
             "  --require-record      start no operation whose record cannot be written\n"
             "  --version             show the program's version\n"
             "  --help                show this text\n"
             "  /PROIZVODNJA          show the production panel; like --require-record\n"
             "\n"
             "Without --port, the USB serial ports (CDC-ACM) and the paths in LUMIVATRA_PORTS are searched,\n"
             "in name order; --simulate adds the simulator's port before them.\n"
             "\n"
             "Every run is logged, with time stamps, to a new file in $XDG_STATE_HOME/lumivatra\n"
             "(by default ~/.local/state/lumivatra); the last 20 files are kept.\n")
      .arg(profiles.join(QStringLiteral(", ")), defaultRecord);
}
