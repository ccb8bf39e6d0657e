/*
 * Writes and reads configuration profiles as UTF-8 name=value text. ConfigProfileText emits the
 * heading with the version, the layout, the identification texts and each field that has a value.
 * ParseConfigProfile works in passes: the heading, then every line into entries with unique names,
 * then the layout, and then the fields, which are checked against that layout's register spans.
 * Errors are gathered line by line, and a profile is returned only when there are none.
 */
#include "logic/config/ConfigProfile.h"

#include "logic/config/ConfigFields.h"

#include <QSet>
#include <QStringList>

namespace {

const QString Heading = QStringLiteral("Lumivatra configuration profile");

const QString LayoutKey = QStringLiteral("layout");
const QString PartKey = QStringLiteral("part");
const QString SerialKey = QStringLiteral("serial");
const QString FirmwareKey = QStringLiteral("firmware");

constexpr TConfigLayout Layouts[] = {TConfigLayout::A, TConfigLayout::B, TConfigLayout::C};

std::optional<TConfigLayout> LayoutNamed(const QString &name) {
  for (const TConfigLayout layout : Layouts)
    if (ConfigLayoutName(layout) == name) return layout;
  return std::nullopt;
}

// A text of the encoder kept on one line.
QString OneLine(QString text) {
  // Control characters become spaces, so a line break inside an encoder text cannot start a line
  // of its own in the file.
  for (QChar &c : text)
    if (c.unicode() < 0x20) c = QChar(' ');
  return text.trimmed();
}

QString FieldValueText(TConfigField field, quint64 value) {
  // Write protect goes out as "0x" and upper-case hexadecimal digits, other fields in decimal;
  // ParseFieldText reads both back.
  return field == ConfigWriteProtect ? WriteProtectText(quint8(value)) : QString::number(value);
}

struct TLine {
  int Number = 0;
  QString Key;
  QString Value;
};

}  // namespace

QString ConfigLayoutName(TConfigLayout layout) {
  switch (layout) {
    case TConfigLayout::A:
      return QStringLiteral("A");
    case TConfigLayout::B:
      return QStringLiteral("B");
    case TConfigLayout::C:
      return QStringLiteral("C");
  }
  return {};
}

QByteArray ConfigProfileText(const TConfigProfile &profile) {
  QString text = Heading + QLatin1Char(' ') + QString::number(ConfigProfileVersion) + QLatin1Char('\n');
  const auto add = [&text](const QString &key, const QString &value) {
    text += key + QLatin1Char('=') + value + QLatin1Char('\n');
  };
  add(LayoutKey, ConfigLayoutName(profile.Layout));
  add(PartKey, OneLine(profile.PartNumber));
  add(SerialKey, OneLine(profile.Serial));
  add(FirmwareKey, OneLine(profile.Firmware));
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (const std::optional<quint64> &value = profile.Fields[field])
      add(ConfigFieldShellName(TConfigField(field)), FieldValueText(TConfigField(field), *value));
  return text.toUtf8();
}

TConfigProfileRead ParseConfigProfile(const QByteArray &content) {
  TConfigProfileRead read;
  const auto fail = [&read](int line, const QString &problem) {
    read.Errors += QStringLiteral("Line %1: %2\r\n").arg(line).arg(problem);
  };
  QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
  for (QString &line : lines)
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();

  const QString expected = Heading + QLatin1Char(' ') + QString::number(ConfigProfileVersion);
  // A first line without the heading is not a profile; one that starts with the heading but
  // differs is another version, so each gets its own message.
  if (lines.isEmpty() || !lines.first().startsWith(Heading)) {
    fail(1, QStringLiteral("not a configuration profile (it must begin with \"%1\")").arg(expected));
    return read;
  }
  if (lines.first() != expected) {
    fail(1, QStringLiteral("\"%1\" is not a profile version this program reads (it reads \"%2\")")
                .arg(lines.first(), expected));
    return read;
  }

  std::vector<TLine> entries;
  QSet<QString> keys;
  for (int index = 1; index < lines.size(); ++index) {
    const QString line = lines[index].trimmed();
    // Line numbers count from 1 and include the heading line.
    const int number = index + 1;
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // equals at 0 means an empty name and -1 means no '=' at all; any later '=' stays in the
    // value.
    if (equals <= 0) {
      fail(number, QStringLiteral("\"%1\" is not name=value").arg(line));
      continue;
    }
    const TLine entry{number, line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
    // A repeated name is reported at its later line and the first value is kept; this also catches
    // a repeated layout.
    if (keys.contains(entry.Key)) {
      fail(number, QStringLiteral("%1 is given twice").arg(entry.Key));
      continue;
    }
    keys.insert(entry.Key);
    entries.push_back(entry);
  }

  TConfigProfile profile;
  std::optional<TConfigLayout> layout;
  // The layout is settled first because the fields' spans depend on it; without a usable one, only
  // the errors so far are returned.
  for (const TLine &entry : entries)
    if (entry.Key == LayoutKey && !(layout = LayoutNamed(entry.Value)))
      fail(entry.Number, QStringLiteral("layout \"%1\" is none of A, B, C").arg(entry.Value));
  if (!keys.contains(LayoutKey)) fail(1, QStringLiteral("the profile names no layout"));
  if (!layout) return read;
  profile.Layout = *layout;

  for (const TLine &entry : entries) {
    if (entry.Key == LayoutKey) continue;
    if (entry.Key == PartKey) {
      profile.PartNumber = entry.Value;
    } else if (entry.Key == SerialKey) {
      profile.Serial = entry.Value;
    } else if (entry.Key == FirmwareKey) {
      profile.Firmware = entry.Value;
    } else if (const std::optional<TConfigField> field = ConfigFieldNamed(entry.Key)) {
      const std::optional<TRegisterSpan> span = ConfigFieldSpan(*layout, *field);
      if (!span) {
        fail(entry.Number,
             QStringLiteral("layout %1 has no field %2").arg(ConfigLayoutName(*layout), entry.Key));
        continue;
      }
      // The field's register width bounds its value, so a one-byte field refuses 256.
      const TFieldInput input = ParseFieldText(entry.Key, entry.Value, span->Width);
      if (!input.Error.isEmpty())
        fail(entry.Number, input.Error);
      else if (!input.Value)
        fail(entry.Number, QStringLiteral("%1 has no value").arg(entry.Key));
      else
        profile.Fields[*field] = input.Value;
    } else {
      fail(entry.Number, QStringLiteral("unknown name \"%1\"").arg(entry.Key));
    }
  }
  if (read.Errors.isEmpty()) read.Profile = profile;
  return read;
}
