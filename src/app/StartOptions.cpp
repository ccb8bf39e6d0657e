/*
 * Reads the window program's start arguments in one pass into TStartOptions, and builds the
 * matching usage text.
 */
#include "app/StartOptions.h"

// Error holds the last problem found, since each later one replaces it; parsing always goes
// through every argument.
TStartOptions ParseStartOptions(const QStringList &arguments, const QStringList &profiles) {
  TStartOptions options;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString &argument = arguments[i];
    const bool hasNext = i + 1 < arguments.size();
    if (argument == QLatin1String("--simulate")) {
      options.Simulate = true;
      // The profile is optional: a following word that is not an option names it.
      if (hasNext && !arguments[i + 1].startsWith(QChar('-')) && !arguments[i + 1].startsWith(QChar('/'))) {
        // "--simulate nivux" takes the profile, while "--simulate /PROIZVODNJA" leaves that word
        // to be read as the next argument.
        options.Profile = arguments[++i];
        if (!profiles.contains(options.Profile))
          options.Error = QStringLiteral("Unknown simulator profile \"%1\"; choose one of: %2")
                              .arg(options.Profile, profiles.join(QStringLiteral(", ")));
      }
    } else if (argument == QLatin1String("--screenshot")) {
      if (!hasNext) {
        options.Error = QStringLiteral("--screenshot needs a file name");
        continue;
      }
      options.ScreenshotFile = arguments[++i];
    } else if (argument == QLatin1String("--quit-after")) {
      bool ok = false;
      // A missing word or a non-number such as "abc" leaves ok false; 0 or a negative count is
      // rejected too.
      options.QuitAfterMs = hasNext ? arguments[++i].toInt(&ok) : 0;
      if (!ok || options.QuitAfterMs <= 0)
        options.Error = QStringLiteral("--quit-after needs a number of milliseconds");
    } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
      options.Help = true;
    } else {
      // Any other word, such as /PROIZVODNJA, is kept in order for the window's own parameters.
      options.Parameters << argument;
    }
  }
  return options;
}

// %1 is filled with the profile names joined by commas.
QString StartOptionsHelp(const QStringList &profiles) {
  return QStringLiteral(
             "Usage: lumivatra [--simulate [PROFILE]] [--screenshot FILE [--quit-after MS]] [/PROIZVODNJA]\n"
             "  --simulate [PROFILE]  serve the built-in U380-4K simulator and connect to it\n"
             "                        (profiles: %1; default nivux)\n"
             "  --screenshot FILE     save the window as PNG once an encoder is identified, then quit\n"
             "  --quit-after MS       with --screenshot: stop waiting after MS milliseconds (default 8000)\n"
             "  /PROIZVODNJA          show the production panel\n"
             "Without --simulate, the USB serial ports and the paths in LUMIVATRA_PORTS are searched.\n")
      .arg(profiles.join(QStringLiteral(", ")));
}
