#pragma once

// The handlers of the command table, one per command, in the files of their
// subsystem (link/, tools/, monitor/, config/, diagnostics/).

#include "cli/Exit.h"

struct TCommandRun;

TExit RunPorts(TCommandRun &run);
TExit RunIdentify(TCommandRun &run);

TExit RunPosition(TCommandRun &run);
TExit RunStatus(TCommandRun &run);
TExit RunRecord(TCommandRun &run);

TExit RunReadBank(TCommandRun &run);
TExit RunExportBanks(TCommandRun &run);

TExit RunConfigRead(TCommandRun &run);
TExit RunConfigWrite(TCommandRun &run);
TExit RunConfigSave(TCommandRun &run);
TExit RunConfigApply(TCommandRun &run);
TExit RunZero(TCommandRun &run);
TExit RunMultiturn(TCommandRun &run);
TExit RunFactoryReset(TCommandRun &run);
TExit RunSelfCalibration(TCommandRun &run);

TExit RunUserMemorySave(TCommandRun &run);
TExit RunUserMemoryLoad(TCommandRun &run);
TExit RunUserMemoryTest(TCommandRun &run);

TExit RunErrorMapSave(TCommandRun &run);
TExit RunErrorMapLoad(TCommandRun &run);
TExit RunErrorMapZero(TCommandRun &run);

TExit RunPowerCycle(TCommandRun &run);
TExit RunNoise(TCommandRun &run);

TExit RunHistory(TCommandRun &run);
