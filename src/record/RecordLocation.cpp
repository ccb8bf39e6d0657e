/*
 * Turns the record's location text into a TRecordLocation and back. A text without a PostgreSQL
 * scheme is a file path, and an empty one gives the default file. A text with the scheme is
 * checked as a URL: it must name a host and exactly one path segment as the database, and it may
 * carry no password, query or fragment. ChooseRecordLocation takes the option's text before the
 * environment variable's.
 */
#include "record/RecordLocation.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>

QString TRecordLocation::Text() const {
  if (Kind == TKind::SqliteFile) return QDir::toNativeSeparators(FilePath);
  QString address = QStringLiteral("postgresql://");
  if (!User.isEmpty()) address += User + u'@';
  address += Host;
  if (Port > 0) address += u':' + QString::number(Port);
  return address + u'/' + Database;
}

QString DefaultRecordFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/Lumivatra/lumivatra-record.sqlite");
}

TRecordLocationParse ParseRecordLocation(const QString &text) {
  TRecordLocationParse parse;
  TRecordLocation &location = parse.Location;
  const bool isAddress = text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                         text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
  if (!isAddress) {
    location.FilePath =
        text.isEmpty() ? DefaultRecordFile() : QDir::cleanPath(QDir::fromNativeSeparators(text));
    return parse;
  }

  const QUrl url(text, QUrl::StrictMode);
  const QString usage = QStringLiteral("Give a PostgreSQL record as postgresql://user@host[:port]/database");
  if (!url.isValid() || url.host().isEmpty()) {
    parse.Error =
        usage + QStringLiteral(" (\"%1\" names no server).").arg(url.toDisplayString(QUrl::RemovePassword));
    return parse;
  }
  // The address is shown and may stand in scripts and process lists: no secret in it.
  if (!url.password().isEmpty()) {
    parse.Error = QStringLiteral(
        "The record's address holds a password. Remove it from the address and let the server supply "
        "it: peer or ident authentication, ~/.pgpass or the file named by PGPASSFILE.");
    return parse;
  }
  // The path keeps its leading slash: "/rec" gives "rec", while "/a/b" still holds a slash and is
  // refused below.
  const QString database = url.path().mid(1);
  if (database.isEmpty() || database.contains(u'/') || url.hasQuery() || url.hasFragment()) {
    parse.Error = usage + u'.';
    return parse;
  }
  location.Kind = TRecordLocation::TKind::PostgreSql;
  location.User = url.userName();
  location.Host = url.host();
  // port(0) gives 0 when the address names no port, which Text and the connection then treat as
  // the default.
  location.Port = url.port(0);
  location.Database = database;
  return parse;
}

TRecordLocationParse ChooseRecordLocation(const QString &option) {
  if (!option.isEmpty()) return ParseRecordLocation(option);
  return ParseRecordLocation(qEnvironmentVariable(RecordEnvironmentVariable));
}
