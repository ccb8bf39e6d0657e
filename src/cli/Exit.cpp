/*
 * Maps each exit status to the short phrase that the help texts print beside its number. The empty
 * string after the switch is reached only for a value outside the enumerators.
 */
#include "cli/Exit.h"

QString ExitMeaning(TExit status) {
  switch (status) {
    case TExit::Done:
      return QStringLiteral("done");
    case TExit::Failed:
      return QStringLiteral("the operation failed or the encoder refused");
    case TExit::Usage:
      return QStringLiteral("usage error, or a needed --yes or --allow-lock is missing");
    case TExit::NoInterface:
      return QStringLiteral("no interface answered");
    case TExit::NoEncoder:
      return QStringLiteral("no encoder answered");
    case TExit::FileProblem:
      return QStringLiteral("a file or the record could not be read or written, or a file was refused");
  }
  return {};
}
