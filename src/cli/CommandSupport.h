#pragma once

// What several handlers share: the checks the window makes before it writes (the
// family served, the flag for an overwrite, write protection), the files written whole
// and read whole, and the wording of a failed write.

#include "cli/Exit.h"
#include "cli/Session.h"
#include "logic/WriteFailure.h"
#include "logic/config/ConfigRegisters.h"
#include "operations/config/ConfigurationOperations.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The layout of the identified encoder's configuration; nullopt, with the command's
// failure given to the user, for a family without one.
std::optional<TConfigLayout> ServedLayout(TCommandRun &run, const QString &operation, TExit &status);

// A check refused the operation before anything was written: the failure (status
// Failed) told, and the record's outcome "refused".
TExit Refuse(TCommandRun &run, const QString &reason);

// Done when --yes was given; otherwise the refusal naming what the command would
// overwrite.
TExit RequireYes(TCommandRun &run, const QString &overwrite);

// Reads the configuration (config), which the record keeps as the values before, and
// refuses when its write-protect value locks the encoder, whose configuration and
// error map then take no write.
TExit ReadUnlockedConfiguration(TCommandRun &run, TConfigLayout layout, TConfiguration &config,
                                const QString &operation);

// The identified encoder's firmware build.
quint32 FirmwareBuild(TCommandRun &run);

// The file written whole (WriteFileWhole); FileProblem with the reason when not.
TExit WriteWholeFile(TCommandRun &run, const QString &fileName, const QByteArray &data);
// The whole file; nullopt, with FileProblem in status, when it cannot be read.
std::optional<QByteArray> ReadWholeFile(TCommandRun &run, const QString &fileName, TExit &status);

// The failure of a write to the encoder, worded as every tool words it.
TExit FailWrite(TCommandRun &run, const TWriteFailure &failure);

// What a restart after a failure left (TChangeOutcome), in the words of a failed write.
TEncoderLeft EncoderLeftAfter(TChangeOutcome outcome);

// The configuration as a record: each field by its shell name.
class TRecord;
void AddConfigurationFields(TRecord &record, TConfigLayout layout, quint32 firmwareBuild,
                            const TConfiguration &config);
