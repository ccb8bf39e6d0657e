/*
 * Maps each port problem to the text shown to the user. Only NotTheInterface uses the reply, shown
 * through ShownReply, and only InUse uses the holders.
 */
#include "logic/link/PortProblems.h"

namespace {

// A reply as a short printable text: control and non-ASCII bytes become "?".
QString ShownReply(QByteArrayView reply) {
  constexpr qsizetype MaxShown = 40;
  QString shown;
  // Whitespace at both ends is trimmed first and at most 40 bytes are shown. A 50-byte reply gives
  // 40 characters followed by "...".
  for (const char byte : reply.trimmed().first(qMin(reply.trimmed().size(), MaxShown))) {
    const auto code = static_cast<unsigned char>(byte);
    shown += code >= 0x20 && code < 0x7F ? QChar(code) : QChar('?');
  }
  if (reply.trimmed().size() > MaxShown) shown += QLatin1String("...");
  return shown;
}

}  // namespace

QString PortProblemText(const QString &port, TPortProblem problem, QByteArrayView reply,
                        const QList<TPortHolder> &holders) {
  switch (problem) {
    case TPortProblem::NotFound:
      return port + QLatin1String(": not found");
    case TPortProblem::PermissionDenied:
      return port + QLatin1String(
                        ": permission denied - add your user to the dialout group: "
                        "sudo usermod -aG dialout $USER, then log out and in again");
    case TPortProblem::InUse:
      return port + QLatin1String(": in use by ") +
             (holders.isEmpty() ? QStringLiteral("another program") : PortHoldersText(holders));
    case TPortProblem::CannotOpen:
      return port + QLatin1String(": cannot be opened at 115200 baud 8N1");
    case TPortProblem::NoAnswer:
      return port + QLatin1String(": no answer, not a U380-4K");
    case TPortProblem::NotTheInterface:
      return port + QLatin1String(": answered '") + ShownReply(reply) + QLatin1String("', not a U380-4K");
  }
  // Reached only for a value outside the enumerators.
  return port;
}
