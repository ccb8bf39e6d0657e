#pragma once

// The operations' outcomes as columns of data-driven tests. Declared once for the
// folder: its test files are compiled together, and the meta-object code of one may
// use a type before another file of the same unit would have declared it.

#include "logic/WriteFailure.h"
#include "logic/config/ConfigRegisters.h"
#include "operations/config/ConfigurationWriteOperations.h"
#include "operations/config/ZeroPresetOperations.h"
#include "operations/diagnostics/PowerCycleOperations.h"
#include "operations/tools/DataSheetOperations.h"
#include "operations/tools/IdentificationOperations.h"

#include <QMetaType>

Q_DECLARE_METATYPE(TConfigLayout)
Q_DECLARE_METATYPE(TEncoderLeft)
Q_DECLARE_METATYPE(TConfigWriteEnd)
Q_DECLARE_METATYPE(TZeroPresetEnd)
Q_DECLARE_METATYPE(TPowerCycleState)
Q_DECLARE_METATYPE(TDataSheetOutcome)
Q_DECLARE_METATYPE(TIdentityRead)
