#pragma once

// Text files the user loads into the encoder, as the loaders read them, and the list of
// problems found in one as the user is shown it. Editors add a byte-order mark and
// blank lines at the end, neither of which is content; a wrong file can hold tens of
// thousands of faulty lines, which a list the user can read names only the first of.

#include <QByteArray>
#include <QString>
#include <QStringList>

// The lines of a file's content without their line ends (CR LF or LF): a UTF-8
// byte-order mark at the start and blank lines at the end are dropped.
QStringList LoadedFileLines(const QByteArray &content);

// A line of a file as a message quotes it: lines longer than a message line are cut,
// with "..." where they were.
QString QuotedLine(const QString &line);

// At most limit lines of errors (each ended by CR LF), then "... and N more" for the
// rest; errors unchanged when it has no more.
inline constexpr int ShownErrorLines = 20;
QString LimitedErrorList(const QString &errors, int limit = ShownErrorLines);
