#pragma once

#include "CommandLine.h"

#include "base/mdlData.h"

#include <QString>

#include <optional>

namespace qb::tool {

class BaseOnDisk;

// qbtool's exit statuses, the same three for every command and the help text.
enum ExitStatus : int
{
    ExitOk = 0,
    ExitFailed = 1,  // a file could not be read or written; check: there are findings
    ExitRefused = 2, // a wrong call, or JSON, CSV or TSV refused; check: a file is unreadable
};

// qbtool dump FILE
int runDump(const Invocation& call);
// qbtool import IN OUT: IN is JSON or a table
int runImport(const Invocation& call);
// qbtool info FILE...
int runInfo(const Invocation& call);
// qbtool sample OUT [N]
int runSample(const Invocation& call);
// qbtool check FILE...: 0 nothing found, 1 findings, 2 a file could not be read.
int runCheck(const Invocation& call);
// qbtool export FILE OUT.csv|OUT.tsv
int runExport(const Invocation& call);
// What a file holds, as --format or else the name's extension tells.
enum class SheetKind
{
    Json,
    Csv,
    Tsv,
    Unnamed, // no --format and neither ".csv" nor ".tsv"
    Wrong    // --format names no kind
};
SheetKind sheetKind(const Invocation& call, const QString& path);
// qbtool import IN.csv|IN.tsv OUT
int runSheetImport(const QString& sheet, const QString& base, SheetKind kind,
                   const Invocation& call);
// qbtool merge OUT IN...: one base from several, repeats left out
int runMerge(const Invocation& call);
// qbtool split IN OUT-PREFIX N: bases of at most N questions each
int runSplit(const Invocation& call);

// The information record from the import's options (--info FILE.json, then
// --author and the others over it) into `store`; the exit status of a
// refusal, after its message.
std::optional<int> readInformation(const Invocation& call, QuestionStore& store);

// Each failure of the last load of `path` on stderr, one line each.
void printFailures(const BaseOnDisk& base, const QString& path);
// Writes the held base to `path`; a failure goes to stderr.
bool writeBase(BaseOnDisk& base, const QString& path);

} // namespace qb::tool
