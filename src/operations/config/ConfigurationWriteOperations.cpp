/*
 * Runs a configuration write from either field texts or parsed values: it checks the values, asks
 * the front end to approve, writes, saves and restarts through WriteConfigurationRegisters, then
 * reads the configuration back and lists every field whose read-back differs. Each stage that
 * stops returns a TConfigWriteResult whose End names that stage.
 */
#include "operations/config/ConfigurationWriteOperations.h"

TConfigWriteResult WriteConfigurationTexts(TConfigLayout layout, quint32 firmwareBuild,
                                           const TConfigTexts &texts, int singleturnBits,
                                           const TConfigWriteSteps &steps) {
  const TConfigInput input =
      ParseConfigurationTexts(layout, ConfigGates(layout, firmwareBuild), texts, singleturnBits);
  // A parse error ends the write before any check or exchange; Values still carries what was
  // parsed, so a front end can show it beside the refusal.
  if (!input.Error.isEmpty()) {
    TConfigWriteResult result;
    result.End = TConfigWriteEnd::Refused;
    result.Refusal = input.Error;
    result.Values = input.Values;
    return result;
  }
  return WriteConfigurationValues(layout, firmwareBuild, input.Values, singleturnBits, steps);
}

TConfigWriteResult WriteConfigurationValues(TConfigLayout layout, quint32 firmwareBuild,
                                            const TConfigValues &values, int singleturnBits,
                                            const TConfigWriteSteps &steps) {
  TConfigWriteResult result;
  result.Values = values;
  // Sets End and returns the result, so each early exit names its stage in one line.
  const auto end = [&result](TConfigWriteEnd where) {
    result.End = where;
    return result;
  };
  result.Refusal = ConfigValuesError(values, singleturnBits);
  if (!result.Refusal.isEmpty()) return end(TConfigWriteEnd::Refused);
  // Without an Approve callback the values count as approved; with one, false ends the write
  // before any register changes.
  if (steps.Approve && !steps.Approve(values, ValuesLockEncoder(values)))
    return end(TConfigWriteEnd::NotApproved);

  result.Write = WriteConfigurationRegisters(layout, firmwareBuild, values, steps.Restart);
  // Any outcome but Done ends here, Unconfirmed included, so no read-back follows it.
  if (result.Write != TChangeOutcome::Done) return end(TConfigWriteEnd::WriteFailed);
  const bool read = steps.ReadBack ? steps.ReadBack(result.ReadBack)
                                   : ReadConfigurationRegisters(layout, firmwareBuild, result.ReadBack);
  if (!read) return end(TConfigWriteEnd::ReadBackFailed);
  // Only fields given in values are compared; a given field that reads back as nullopt counts as
  // differing.
  for (int field = 0; field < ConfigFieldCount; ++field)
    if (values[field] && result.ReadBack.Fields[field] != values[field])
      result.Differing << TConfigField(field);
  return end(result.Differing.isEmpty() ? TConfigWriteEnd::Done : TConfigWriteEnd::Differs);
}

bool ValuesLockEncoder(const TConfigValues &values) {
  const std::optional<quint64> &writeProtect = values[ConfigWriteProtect];
  // An absent write-protect value never locks; any value other than WriteAllowed does.
  return writeProtect && *writeProtect != WriteAllowed;
}
