#pragma once

// qbtool's commands, each with the options it takes, and the command line read
// against them: an option of another command is refused, not passed over.

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

namespace qb::tool {

struct ToolCommand;

// One call of a command: its options as parsed and its arguments.
struct Invocation
{
    const ToolCommand& command;
    const QCommandLineParser& parser;
    QStringList args;

    // "qbtool COMMAND: message" and the command's help on stderr; the status
    // of a wrong call.
    int usage(const QString& message) const;
    bool isSet(const QString& option) const { return parser.isSet(option); }
    QString value(const QString& option) const { return parser.value(option); }
    QStringList values(const QString& option) const { return parser.values(option); }
};

struct ToolCommand
{
    QString name;
    QString arguments; // as the usage line shows them: "FILE OUT.csv"
    QString summary;   // its line in qbtool's help
    QString details;   // its own help, above the options
    QList<QCommandLineOption> options;
    int minArgs = 1;
    int maxArgs = 1; // -1: any number
    QString arityError;
    int (*run)(const Invocation& call) = nullptr;
    // The status when stdout fails (check: 1 says there are findings).
    int outputFailed = 1;
};

// The refusal of a call that names standard input twice.
QString oneStandardInput();

// Every command, in the order the help lists them.
const QList<ToolCommand>& toolCommands();
const ToolCommand* findCommand(const QString& name);

// Reads the command line (the arguments as the system gave them) and runs
// the command; returns the exit status, a failed write to stdout included.
int runCommandLine(const QStringList& arguments);

} // namespace qb::tool
