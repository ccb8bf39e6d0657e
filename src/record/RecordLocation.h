#pragma once

// Where the production record lives: an SQLite file (by default in the user's data
// folder, so every program of this user on this station writes the same one), or a
// PostgreSQL database that the stations of a line share, named
// "postgresql://user@host[:port]/database". A password never appears in that address:
// the server's own means supply it (peer or ident authentication, ~/.pgpass or the file
// PGPASSFILE names), so it is neither stored nor shown by this program.

#include <QString>

// The environment variable that names the record when no option does.
inline constexpr const char *RecordEnvironmentVariable = "LUMIVATRA_RECORD";

struct TRecordLocation {
  enum class TKind { SqliteFile, PostgreSql };
  TKind Kind = TKind::SqliteFile;
  QString FilePath;  // SqliteFile
  // PostgreSql; an empty user is the operating-system user, a port of 0 the default.
  QString User;
  QString Host;
  int Port = 0;
  QString Database;

  // The location as the user may be shown it: the file, or the address.
  QString Text() const;
};

struct TRecordLocationParse {
  TRecordLocation Location;
  QString Error;  // empty when the text names a usable location
};

// The default file: "Lumivatra/lumivatra-record.sqlite" in the XDG data home
// (QStandardPaths::GenericDataLocation: ~/.local/share on Linux, the local application
// data folder on Windows), the same for the window and the command line.
QString DefaultRecordFile();

// text: a "postgresql://" (or "postgres://") address, or a file path; empty means the
// default file.
TRecordLocationParse ParseRecordLocation(const QString &text);

// The location an option gives, else the environment variable's, else the default.
TRecordLocationParse ChooseRecordLocation(const QString &option);
