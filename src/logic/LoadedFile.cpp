/*
 * Splits a loaded file into lines and shortens lines and error lists for messages.
 */
#include "logic/LoadedFile.h"

#include "logic/TextHelpers.h"

namespace {

const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");
// Long enough for any line of the program's own files.
constexpr qsizetype QuotedLength = 100;

}  // namespace

QStringList LoadedFileLines(const QByteArray &content) {
  // The UTF-8 byte-order mark is dropped, and the rest is read as Latin-1.
  const QByteArray text = content.startsWith(ByteOrderMark) ? content.mid(ByteOrderMark.size()) : content;
  QStringList lines = QString::fromLatin1(text).split(QChar('\n'));
  for (QString &line : lines)
    if (line.endsWith(QChar('\r'))) line.chop(1);
  while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) lines.removeLast();
  return lines;
}

QString QuotedLine(const QString &line) {
  if (line.size() <= QuotedLength) return line;
  // A 150-character line becomes its first 97 characters plus "...", which is 100 in all.
  return line.left(QuotedLength - 3) + QStringLiteral("...");
}

QString LimitedErrorList(const QString &errors, int limit) {
  qsizetype end = 0;
  for (int shown = 0; shown < limit; ++shown) {
    const qsizetype next = errors.indexOf(LineEnd, end);
    if (next < 0) return errors;
    end = next + LineEnd.size();
  }
  if (end >= errors.size()) return errors;
  // With limit 2 and five lines that each end with LineEnd, this shows two lines and "... and 3
  // more". An unterminated last line counts as one more.
  const qsizetype more = errors.mid(end).count(LineEnd) + (errors.endsWith(LineEnd) ? 0 : 1);
  return errors.left(end) + QStringLiteral("... and %1 more\r\n").arg(more);
}
