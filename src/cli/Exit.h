#pragma once

// The exit statuses of lumivatra-cli, which a line controller acts on.

#include <QString>

enum class TExit {
  Done = 0,
  Failed = 1,       // the operation failed or the encoder refused (verify, checksum, write protection)
  Usage = 2,        // the command line is wrong, or it lacks the flag an overwriting command needs
  NoInterface = 3,  // no U380-4K answered
  NoEncoder = 4,    // the interface answered, no encoder did
  FileProblem = 5,  // a file could not be read or written, or its content was refused; in production
                    // mode, the record could not be written
};

// The status's meaning in a few words, for the help texts.
QString ExitMeaning(TExit status);
