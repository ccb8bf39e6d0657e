/*
 * Builds the single command table that the parser, the help texts and the bash completion all
 * read. Each row gives the verb, its positional arguments with their kinds and ranges, and its
 * options. It also gives a one-line summary, the full description, what must be ready before the
 * handler runs, the handler, and every exit status the command may end with. Rows for commands
 * that write to the encoder or run a test also name the operation the production record keeps.
 * Small builders in the anonymous namespace shorten the common argument and option shapes. The
 * table is built on the first call to Commands(), and its row order is the order the help overview
 * lists.
 */
#include "cli/Commands.h"

#include "cli/Handlers.h"
#include "logic/config/ConfigRegisters.h"

namespace {

// In the table, every encoder row without a file argument and without a recorded operation uses
// this list: identify, position, status, read-bank and config read. Every other encoder row uses
// FileExits. ports and history carry lists of their own, since they need no identified encoder.
const QList<TExit> EncoderExits = {TExit::Done, TExit::Failed, TExit::Usage, TExit::NoInterface,
                                   TExit::NoEncoder};
// A recorded command also ends with FileProblem when production mode finds its record
// cannot be written.
const QList<TExit> FileExits = EncoderExits + QList<TExit>{TExit::FileProblem};

// A positional file argument, shown as FILE unless another name is given. Its File kind makes the
// completion script offer file names for the command (files=1).
TArgumentRule File(const QString &name = QStringLiteral("FILE")) { return {name, TArgumentKind::File}; }

// A whole-number argument bounded by minimum and maximum. For example, read-bank's B takes 0 to
// 255 and multiturn's N takes 0 to 4294967295, the full unsigned 32-bit range. The remaining
// members follow the positional order that config write's row also uses: no choices, not repeated,
// then key, which stays empty unless given. multiturn passes preset as its key and power-cycle
// passes power-ups.
TArgumentRule Number(const QString &name, qint64 minimum, qint64 maximum, const QString &key = {}) {
  return {name, TArgumentKind::Number, TNumberRange{minimum, maximum}, {}, false, key};
}

// The overwrite flag for one command. Its help reads "overwrite" plus what, so Yes("the encoder's
// error map") helps as "overwrite the encoder's error map". The empty value name makes it a bare
// flag, and RequireYes checks the same YesOption name at run time.
TOptionRule Yes(const QString &what) { return {YesOption, {}, QStringLiteral("overwrite ") + what}; }

// Shared by config write, config apply and zero, the rows that write configuration fields. Its
// value name is empty, so usage shows [--allow-lock] and the completion never skips a word after
// it.
const TOptionRule AllowLock{AllowLockOption,
                            {},
                            QStringLiteral("write a write-protect value other than 0xC6 (\"write allowed\"), "
                                           "which locks the encoder's configuration for good")};

// The shell names of every configuration field, in field-index order. They become the choices of
// config write's FIELD=VALUE argument, and the completion offers each one with = appended so the
// value can follow directly.
QStringList ConfigFieldNames() {
  QStringList names;
  for (int field = 0; field < ConfigFieldCount; ++field) names << ConfigFieldShellName(TConfigField(field));
  return names;
}

// Each row fills TCommand positionally: verb, arguments, options, summary, description, needs,
// handler, exits and, when present, the recorded operation. An inline option with a value name
// takes a value and may carry a TNumberRange, such as --count 1 to 1000000. An option with an
// empty value name is a flag. ports needs nothing because its handler probes the ports itself, and
// it cannot end with NoEncoder. history needs only the record's location, and its FileProblem
// stands for an unreadable record.
QList<TCommand> Table() {
  return {
      {QStringLiteral("ports"),
       {},
       {},
       QStringLiteral("list the candidate ports and what each one is"),
       QStringLiteral(
           "Tries every candidate port (or --port, or the simulator's) as the window's search does "
           "and tells what each one is: the interface, something else that answered, no answer, "
           "permission denied (with the fix), in use by another program, not found. Ends with "
           "status 3 when none is the interface."),
       TNeeds::Nothing,
       RunPorts,
       {TExit::Done, TExit::Failed, TExit::Usage, TExit::NoInterface}},
      {QStringLiteral("identify"),
       {},
       {},
       QStringLiteral("the encoder's family, part and serial numbers, firmware, frame and data sheet"),
       QStringLiteral("Identifies the encoder as the window does: family, part number, serial numbers, "
                      "firmware, the position frame's lengths and a summary of the electronic data sheet "
                      "with its checksums. Ends with status 1 when the data sheet could not be read or a "
                      "checksum of it is wrong."),
       TNeeds::Encoder,
       RunIdentify,
       EncoderExits},
      {QStringLiteral("position"),
       {},
       {{QStringLiteral("--count"), QStringLiteral("N"), QStringLiteral("readings to take (default 1)"),
         TNumberRange{1, 1000000}},
        {QStringLiteral("--interval"), QStringLiteral("MS"),
         QStringLiteral("milliseconds between readings (default 50)"), TNumberRange{0, 60000}}},
       QStringLiteral("position readings with CRC, error and warning bits"),
       QStringLiteral("Reads the position N times: multiturn and singleturn counts, the position in the "
                      "encoder's unit, the CRC check and the error and warning bits of each frame. Ends with "
                      "status 1 when a reading brought no frame."),
       TNeeds::Encoder,
       RunPosition,
       EncoderExits},
      {QStringLiteral("status"),
       {},
       {{QStringLiteral("--persistent"),
         {},
         QStringLiteral("NivUX: the persistent status word instead of the live one")}},
       QStringLiteral("the family's decoded status (NivUX, Dravo)"),
       QStringLiteral("Reads the live status as the NivUX or Dravo status page shows it: the status word, "
                      "each indicator with its state (off, warning, error, on), temperature, signal level, "
                      "velocity and the air-gap estimate. Ends with status 1 for another family."),
       TNeeds::Encoder,
       RunStatus,
       EncoderExits},
      {QStringLiteral("read-bank"),
       {Number(QStringLiteral("B"), 0, 255)},
       {},
       QStringLiteral("the 64 registers of bank B"),
       QStringLiteral("Selects bank B, checks that the encoder selected it and reads its 64 registers. Ends "
                      "with status 1 when the encoder keeps another bank."),
       TNeeds::Encoder,
       RunReadBank,
       EncoderExits},
      {QStringLiteral("export-banks"),
       {File()},
       {},
       QStringLiteral("every bank into a CSV file, as the window's \"Save all banks\""),
       QStringLiteral("Writes registers 64-127 and then every bank the encoder has into FILE, in the "
                      "window's format. The file is written only when every bank was read."),
       TNeeds::Encoder,
       RunExportBanks,
       FileExits},
      {QStringLiteral("config read"),
       {},
       {},
       QStringLiteral("the configuration fields and the bank checksum"),
       QStringLiteral(
           "Reads the configuration as the configuration page does; each field by the name "
           "\"config write\" takes, whether this encoder's firmware writes it, and the checksum of "
           "the configuration bank. Ends with status 1 when the checksum is wrong."),
       TNeeds::Encoder,
       RunConfigRead,
       EncoderExits},
      {QStringLiteral("config write"),
       {{QStringLiteral("FIELD=VALUE"), TArgumentKind::Assignment, std::nullopt, ConfigFieldNames(), true}},
       {AllowLock},
       QStringLiteral("write configuration fields, save, restart, read back"),
       QStringLiteral("Writes the fields named (decimal, or 0x and hexadecimal digits), saves them, restarts "
                      "the encoder and reads them back; a field not named is left alone. Every value is "
                      "checked before the first write. A write-protected encoder is refused. Ends with "
                      "status 1 when the encoder holds other values afterwards."),
       TNeeds::Encoder,
       RunConfigWrite,
       FileExits,
       TRecordOperation::ConfigurationWrite},
      {QStringLiteral("config save"),
       {File()},
       {},
       QStringLiteral("the configuration as a profile file"),
       QStringLiteral("Reads the configuration and writes the fields this encoder's firmware writes into a "
                      "configuration profile, a small text file that \"config apply\" gives the next "
                      "encoders. The bank checksum must be right."),
       TNeeds::Encoder,
       RunConfigSave,
       FileExits},
      {QStringLiteral("config apply"),
       {File()},
       {AllowLock},
       QStringLiteral("write a profile's fields, save, restart, read back and compare"),
       QStringLiteral("Checks the whole profile, writes its fields as \"config write\" does, and compares "
                      "what the encoder holds afterwards with every field of the profile. Ends with status 1 "
                      "on a difference."),
       TNeeds::Encoder,
       RunConfigApply,
       FileExits,
       TRecordOperation::ConfigurationWrite},
      {QStringLiteral("zero"),
       {},
       {AllowLock},
       QStringLiteral("make the present position the encoder's zero"),
       QStringLiteral("The window's zero preset: reads the data sheet and a position frame (refusing an "
                      "unfit one), writes the new offset with the configuration, saves, restarts and presets "
                      "the multiturn counter to 0."),
       TNeeds::Encoder,
       RunZero,
       FileExits,
       TRecordOperation::ZeroPreset},
      {QStringLiteral("multiturn"),
       {Number(QStringLiteral("N"), 0, 4294967295LL, QStringLiteral("preset"))},
       {},
       QStringLiteral("preset the multiturn counter to N"),
       QStringLiteral("Writes N to the multiturn preset register and applies it, then reads a position to "
                      "check the counter."),
       TNeeds::Encoder,
       RunMultiturn,
       FileExits,
       TRecordOperation::MultiturnPreset},
      {QStringLiteral("factory-reset"),
       {},
       {Yes(QStringLiteral("filters, zero position, error map and self-calibration"))},
       QStringLiteral("reset the encoder to its factory settings"),
       QStringLiteral(
           "Resets filters, zero position, error map and self-calibration to the factory settings, "
           "restarts the encoder and reads the configuration. Needs --yes."),
       TNeeds::Encoder,
       RunFactoryReset,
       FileExits,
       TRecordOperation::FactoryReset},
      {QStringLiteral("usermem save"),
       {File()},
       {},
       QStringLiteral("every user bank into a CSV file"),
       QStringLiteral("Reads the user banks the data sheet names into FILE, in the window's format."),
       TNeeds::Encoder,
       RunUserMemorySave,
       FileExits},
      {QStringLiteral("usermem load"),
       {File()},
       {},
       QStringLiteral("a user-memory CSV file into the encoder"),
       QStringLiteral("Checks the whole file, writes its banks, saves the user memory and reads every "
                      "written bank back. Nothing is written from a file with a bad line."),
       TNeeds::Encoder,
       RunUserMemoryLoad,
       FileExits,
       TRecordOperation::UserMemoryLoad},
      {QStringLiteral("usermem test"),
       {},
       {Yes(QStringLiteral("every user bank (it ends holding zeros)"))},
       QStringLiteral("write, save, restart and verify every user bank, twice"),
       QStringLiteral("The window's destructive user-memory test: random bytes and then zeros into every "
                      "user bank, each run saved, the encoder restarted and every bank read back. Needs "
                      "--yes."),
       TNeeds::Encoder,
       RunUserMemoryTest,
       FileExits,
       TRecordOperation::UserMemoryTest},
      {QStringLiteral("errmap save"),
       {File()},
       {},
       QStringLiteral("the error map into a CSV file"),
       QStringLiteral("Reads the error map and its stored checksums and writes the map into FILE, in the "
                      "window's format. A map whose checksums are wrong is not saved (status 1)."),
       TNeeds::Encoder,
       RunErrorMapSave,
       FileExits},
      {QStringLiteral("errmap load"),
       {File()},
       {Yes(QStringLiteral("the encoder's error map"))},
       QStringLiteral("an error-map CSV file into the encoder"),
       QStringLiteral("Checks the whole file, writes the map (8-bit maps only), saves it and reads it back. "
                      "Needs --yes."),
       TNeeds::Encoder,
       RunErrorMapLoad,
       FileExits,
       TRecordOperation::ErrorMapLoad},
      {QStringLiteral("errmap zero"),
       {},
       {Yes(QStringLiteral("the encoder's error map"))},
       QStringLiteral("fill the error map with zeros"),
       QStringLiteral("Writes zeros to every bank of the error map (8-bit maps only), saves them and reads "
                      "them back. Needs --yes."),
       TNeeds::Encoder,
       RunErrorMapZero,
       FileExits,
       TRecordOperation::ErrorMapZero},
      {QStringLiteral("selfcal"),
       {},
       {{QStringLiteral("--arc"), QStringLiteral("A"),
         QStringLiteral("calibration arc length in degrees (0-65535; the encoder takes 180-360)")},
        {QStringLiteral("--timeout"), QStringLiteral("S"),
         QStringLiteral("the encoder's time-out in seconds (1-255; default 10)")}},
       QStringLiteral("run the encoder's self-calibration"),
       QStringLiteral("Writes the parameters given, starts the self-calibration, waits until the encoder "
                      "answers again and reads its status and results. Ends with status 1 unless the "
                      "calibration finished without a fault."),
       TNeeds::Encoder,
       RunSelfCalibration,
       FileExits,
       TRecordOperation::SelfCalibration},
      {QStringLiteral("power-cycle"),
       {Number(QStringLiteral("N"), 1, 100000, QStringLiteral("power-ups"))},
       {{QStringLiteral("--min-delay"), QStringLiteral("MS"),
         QStringLiteral("shortest time between two steps (default 150)"), TNumberRange{10, 10000}},
        {QStringLiteral("--max-delay"), QStringLiteral("MS"),
         QStringLiteral("longest time between two steps (default 400)"), TNumberRange{10, 10000}},
        {QStringLiteral("--turning"),
         {},
         QStringLiteral("the shaft turns steadily one way (default: at rest)")}},
       QStringLiteral("switch the supply off and on N times and check the position"),
       QStringLiteral("The window's power-cycling test: after every power-up the position is compared with "
                      "the one before. Every jump and every power-up without a position is printed. Ends "
                      "with status 1 when there was one."),
       TNeeds::Encoder,
       RunPowerCycle,
       FileExits,
       TRecordOperation::PowerCycleTest},
      {QStringLiteral("noise"),
       {},
       {{QStringLiteral("--signal-level"), {}, QStringLiteral("also the signal level and velocity")}},
       QStringLiteral("position-noise statistics"),
       QStringLiteral("Takes 5000 position readings (500 with --signal-level) of the resting encoder and "
                      "prints their statistics with the encoder's filter settings."),
       TNeeds::Encoder,
       RunNoise,
       FileExits,
       TRecordOperation::NoiseStatistics},
      {QStringLiteral("record"),
       {{QStringLiteral("MODE"),
         TArgumentKind::Choice,
         std::nullopt,
         {QStringLiteral("fast"), QStringLiteral("detail"), QStringLiteral("super-fast")}},
        File()},
       {{QStringLiteral("--seconds"), QStringLiteral("S"),
         QStringLiteral("recording time (default 20; fast and detail: 0 records until Ctrl+C)"),
         TNumberRange{0, 10000}},
        {QStringLiteral("--interval"), QStringLiteral("MS"),
         QStringLiteral("fast and detail: milliseconds between readings (default 50)"),
         TNumberRange{1, 10000}}},
       QStringLiteral("record position (and status) into a file"),
       QStringLiteral("Records into FILE in the window's recording format: fast (position), detail "
                      "(position, NivUX status and signal level) or super-fast (position requests back to "
                      "back)."),
       TNeeds::Encoder,
       RunRecord,
       FileExits},
      {QStringLiteral("history"),
       {},
       {{QStringLiteral("--serial"), QStringLiteral("S"),
         QStringLiteral("the encoder's serial number, whole")},
        {QStringLiteral("--part"), QStringLiteral("P"), QStringLiteral("part numbers beginning with P")},
        {QStringLiteral("--since"), QStringLiteral("DATE"),
         QStringLiteral("started on or after DATE (UTC): 2026-12-01 or 2026-12-01T08:00:00")},
        {QStringLiteral("--limit"), QStringLiteral("N"), QStringLiteral("the newest N records only"),
         TNumberRange{1, 1000000000}},
        {JsonOption, {}, QStringLiteral("as the option before the command: one JSON object per record")}},
       QStringLiteral("the production record's records, newest first"),
       QStringLiteral("Prints every record of the production record that matches the filters, newest first, "
                      "unless --limit cuts the list: when and where it ran, the encoder, the operation, its "
                      "outcome and the message the user saw, with the parameters and the values before and "
                      "after. Ends with status 5 when the record cannot be read."),
       TNeeds::Record,
       RunHistory,
       {TExit::Done, TExit::Usage, TExit::FileProblem}},
  };
}

}  // namespace

// Returns a reference to one list that lives until the program ends, so the pointers
// BashCompletionScript takes into it stay valid.
const QList<TCommand> &Commands() {
  // A function-local static is initialised once, even when the first calls come from several
  // threads. Every later call returns the same table without rebuilding it.
  static const QList<TCommand> table = Table();
  return table;
}
