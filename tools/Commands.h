#pragma once

#include <QCommandLineParser>
#include <QStringList>

namespace qb::tool {

// qbtool's exit statuses, the same three for every command and the help text.
enum ExitStatus : int
{
    ExitOk = 0,
    ExitFailed = 1,  // a file could not be read or written; check: there are findings
    ExitRefused = 2, // a wrong call, or JSON, CSV or TSV refused; check: a file is unreadable
};

// Options of the check, export and CSV import commands, added to qbtool's parser.
void addSheetAndCheckOptions(QCommandLineParser& parser);

// qbtool check FILE...: 0 nothing found, 1 findings, 2 a file could not be read.
int runCheck(const QStringList& files, const QCommandLineParser& parser);
// qbtool export FILE OUT.csv|OUT.tsv
int runExport(const QString& base, const QString& sheet, const QCommandLineParser& parser);
// qbtool import IN.csv|IN.tsv OUT
int runSheetImport(const QString& sheet, const QString& base, const QCommandLineParser& parser);
// True for the names the CSV import takes: ".csv" and ".tsv".
bool isSheetPath(const QString& path);

} // namespace qb::tool
