// identify: the encoder as identification and the data sheet found it.

#include "cli/Handlers.h"
#include "cli/Output.h"
#include "cli/Session.h"
#include "logic/shell/PageFamilies.h"
#include "logic/tools/EdsDecoder.h"
#include "logic/tools/EncoderData.h"

namespace {

// The identification variants by name; otherwise the family as the pages name it.
QString FamilyName(quint8 family) {
  switch (family) {
    case FamilyNivUXv1:
      return QStringLiteral("NivUX (older version layout)");
    case FamilyNivUXBank2:
      return QStringLiteral("NivUX (bank-2 identification)");
    default:
      return EncoderFamilyName(family);
  }
}

// Gives the one word used both in the text's "Data sheet" line and in the record's "data-sheet"
// field.
QString DataSheetName(TDataSheetOutcome outcome) {
  switch (outcome) {
    case TDataSheetOutcome::NoDataSheet:
      return QStringLiteral("none");
    case TDataSheetOutcome::Failed:
      return QStringLiteral("failed");
    case TDataSheetOutcome::ProfileNotBP3:
      return QStringLiteral("profile not BP3");
    case TDataSheetOutcome::ProfileBankInvalid:
      return QStringLiteral("profile bank invalid");
    case TDataSheetOutcome::Complete:
      return QStringLiteral("complete");
  }
  // Reached only for an outcome value none of the five cases name; the caller then shows an empty
  // word.
  return {};
}

// Splits only on CRLF and drops empty pieces: "a\r\n\r\nb\r\n" gives ["a", "b"], while a text
// using bare "\n" stays one line.
QStringList Lines(const QString &text) { return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts); }

QString ChecksumWord(bool ok) { return ok ? QStringLiteral("ok") : QStringLiteral("WRONG"); }

// The encoder for a person: one line per item, the data sheet's fields indented.
QString IdentityText(const TCommandRun &run, const TConnectedEncoder &encoder, const QStringList &common,
                     const QStringList &profile, const QString &userBanks) {
  const TEncoderSignature &signature = encoder.Signature;
  const TStandardRegisterTexts texts = StandardRegisterTexts(encoder.StandardRegisters);
  // Checksum words are appended only for parts that have lines, which RunIdentify gives only to
  // parts it read, e.g. "complete, common part checksum ok, profile checksum WRONG".
  QString dataSheet = DataSheetName(encoder.DataSheet);
  if (!common.isEmpty())
    dataSheet += QStringLiteral(", common part checksum ") + ChecksumWord(encoder.EdsCommonChecksumOk);
  if (!profile.isEmpty())
    dataSheet += QStringLiteral(", profile checksum ") + ChecksumWord(encoder.EdsProfileChecksumOk);
  // The array fixes the order of the text report; labels are Latin-1 literals, and values are
  // already text.
  const std::pair<const char *, QString> items[] = {
      {"Port", run.Session.PortName},
      {"Interface", QString::fromLatin1(run.Session.InterfaceVersion).trimmed()},
      {"Family", QStringLiteral("%1 (%2)").arg(encoder.Family).arg(FamilyName(encoder.Family))},
      {"Manufacturer", QStringLiteral("%1 (%2)").arg(texts.Manufacturer, texts.ManufacturerId)},
      {"Device ID", texts.DeviceId},
      {"Part number", signature.KVT_PartNumber},
      {"Serial", signature.KVT_Serial},
      {"Serial number", texts.SerialNumber},
      {"Extended serial", signature.KVT_ExtendedSerial},
      {"Firmware", signature.KVT_FWverStr},
      {"Frame", QStringLiteral("%1 multiturn + %2 singleturn bits")
                    .arg(encoder.MultiturnBits)
                    .arg(encoder.SingleturnBits)},
      {"Data sheet", dataSheet},
      {"User banks", userBanks.isEmpty() ? QStringLiteral("none") : userBanks},
  };
  QString text;
  for (const auto &[label, value] : items)
    text += (QString::fromLatin1(label) + u':').leftJustified(17) + value + u'\n';
  // A section with no lines adds nothing, not even its title, so an unread data-sheet part leaves
  // no heading; each line is trimmed and indented two spaces.
  const auto section = [&text](const QString &title, const QStringList &lines) {
    if (lines.isEmpty()) return;
    text += title + u'\n';
    for (const QString &line : lines) text += QStringLiteral("  ") + line.trimmed() + u'\n';
  };
  section(QStringLiteral("Data sheet, common part:"), common);
  section(QStringLiteral("Data sheet, BiSS profile:"), profile);
  return text;
}

}  // namespace

TExit RunIdentify(TCommandRun &run) {
  const TConnectedEncoder &encoder = run.encoder();
  const TEncoderSignature &signature = encoder.Signature;
  const TStandardRegisterTexts texts = StandardRegisterTexts(encoder.StandardRegisters);
  // The common part counts as read for ProfileNotBP3, ProfileBankInvalid and Complete; the profile
  // only for Complete.
  const bool dataSheetRead =
      encoder.DataSheet != TDataSheetOutcome::NoDataSheet && encoder.DataSheet != TDataSheetOutcome::Failed;
  const bool profileRead = encoder.DataSheet == TDataSheetOutcome::Complete;
  const QStringList common =
      dataSheetRead ? Lines(EdsCommonText(encoder.DataSheetBanks.Common)) : QStringList();
  const QStringList profile =
      profileRead ? Lines(EdsProfileText(encoder.DataSheetBanks.Profile)) : QStringList();
  // Either bound equal to NoBank means no range: the text then says "none" and the record holds
  // null; start 3 and end 7 give "3-7".
  const QString userBanks = encoder.UserBankStart == NoBank || encoder.UserBankEnd == NoBank
                                ? QString()
                                : QStringLiteral("%1-%2").arg(encoder.UserBankStart).arg(encoder.UserBankEnd);

  // The record carries the same values twice: as named fields for machine output and, through
  // text(), as the human report.
  TRecord record(QStringLiteral("encoder"));
  record.add(QStringLiteral("port"), run.Session.PortName)
      .add(QStringLiteral("interface"), QString::fromLatin1(run.Session.InterfaceVersion).trimmed())
      .add(QStringLiteral("family"), encoder.Family)
      .add(QStringLiteral("family-name"), FamilyName(encoder.Family))
      .add(QStringLiteral("manufacturer"), texts.Manufacturer)
      .add(QStringLiteral("manufacturer-id"), texts.ManufacturerId)
      .add(QStringLiteral("device-id"), texts.DeviceId)
      .add(QStringLiteral("part-number"), signature.KVT_PartNumber)
      .add(QStringLiteral("serial"), signature.KVT_Serial)
      .add(QStringLiteral("serial-number"), texts.SerialNumber)
      .add(QStringLiteral("extended-serial"), signature.KVT_ExtendedSerial)
      .add(QStringLiteral("firmware"), signature.KVT_FWverStr)
      .add(QStringLiteral("firmware-build"), double(signature.KVT_FWverSVN))
      .add(QStringLiteral("multiturn-bits"), encoder.MultiturnBits)
      .add(QStringLiteral("singleturn-bits"), encoder.SingleturnBits)
      .add(QStringLiteral("data-sheet"), DataSheetName(encoder.DataSheet))
      .add(QStringLiteral("data-sheet-common-checksum-ok"),
           dataSheetRead ? QJsonValue(encoder.EdsCommonChecksumOk) : QJsonValue())
      .add(QStringLiteral("data-sheet-profile-checksum-ok"),
           profileRead ? QJsonValue(encoder.EdsProfileChecksumOk) : QJsonValue())
      .add(QStringLiteral("user-banks"), userBanks.isEmpty() ? QJsonValue() : QJsonValue(userBanks))
      .add(QStringLiteral("data-sheet-common"), JsonTexts(common))
      .add(QStringLiteral("data-sheet-profile"), JsonTexts(profile))
      .text(IdentityText(run, encoder, common, profile, userBanks));
  // The identity is printed before the failure checks, so even a failed data-sheet read still
  // reports what was identified.
  run.Out.print(record);

  // A failed read takes its reason from CommErrorText; checksum results are only checked below for
  // parts that were read.
  if (encoder.DataSheet == TDataSheetOutcome::Failed)
    return run.Out.fail(TExit::Failed, QStringLiteral("The data sheet could not be read: ") + CommErrorText);
  if ((dataSheetRead && !encoder.EdsCommonChecksumOk) || (profileRead && !encoder.EdsProfileChecksumOk))
    return run.Out.fail(TExit::Failed, QStringLiteral("A checksum of the data sheet is wrong."));
  return TExit::Done;
}
