/*
 * Turns the argument list into one command's run and one exit status. runCommandLine calls
 * dispatch, which parses with the options of all commands registered together, takes the first
 * positional argument as the command, checks that the options given and the number of arguments
 * suit it, and calls its run function with an Invocation. The help texts come from separate
 * parsers that only format and never parse. Whatever status dispatch returns then passes through
 * finishOutput, along with the status the chosen command wants for failed output.
 */
#include "CommandLine.h"

#include "Commands.h"
#include "Console.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QSet>

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {

// Has no entry in the command table: dispatch answers it before findCommand, and generalHelp adds
// its line by hand.
const QString HelpCommand = u"help"_s;

QString optionShown(const QString& name)
{
    return (name.size() == 1 ? u"-"_s : u"--"_s) + name;
}

bool takes(const ToolCommand& command, const QString& option)
{
    for (const QCommandLineOption& o : command.options) {
        if (o.names().contains(option))
            return true;
    }
    return false;
}

QString generalHelp()
{
    QString text = u"Базы вопросов (.qb0 … .qb6) из командной строки.\n\nКоманды:\n"_s;
    const auto line = [&](const QString& head, const QString& summary) {
        // Pads to 21 characters, the length of the longest head, "split IN OUT-PREFIX N".
        // leftJustified does not cut, so a longer head would push its summary out of the column.
        text += u"  "_s + head.leftJustified(21) + u' ' + summary + u'\n';
    };
    for (const ToolCommand& command : toolCommands())
        line(command.name + u' ' + command.arguments, command.summary);
    line(HelpCommand + u" КОМАНДА"_s, u"что делает команда и её параметры (то же: qbtool "
                                      u"КОМАНДА --help)"_s);
    text += u"\nФайл «-» — стандартный ввод или вывод (файл с таким именем: ./-).\n"_s;
    text += u"Коды выхода: 0 — успех, 1 — ошибка чтения или записи базы, 2 — неверный вызов "
            u"или неверный JSON, CSV или TSV."_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(text);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(u"command"_s, u"Команда из списка выше."_s);
    parser.addPositionalArgument(u"args"_s, u"Файлы и числа команды."_s, u"[args…]"_s);
    return parser.helpText();
}

QString commandHelp(const ToolCommand& command)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.details);
    // Described by hand, since addHelpOption would list --help-all as well.
    parser.addOption({{u"h"_s, u"help"_s}, u"Показать эту справку."_s});
    for (const QCommandLineOption& option : command.options)
        parser.addOption(option);
    // The usage line names the command before its arguments.
    parser.addPositionalArgument(command.name, QString(), command.name + u' ' + command.arguments);
    QString text = parser.helpText();
    // The command stands in the usage line only: the list of arguments, the
    // last part of the text, goes.
    const qsizetype listed = text.lastIndexOf(u"\n\n"_s);
    if (listed >= 0)
        text.truncate(listed);
    // The cut took both newlines before the argument list; one is put back to end the last
    // option's line.
    return text + u'\n';
}

int refuse(const QString& message, const QString& help)
{
    report(message);
    writeErr(u'\n' + help);
    return ExitRefused;
}

} // namespace

QString oneStandardInput()
{
    return u"стандартный ввод («-») можно прочитать только один раз"_s;
}

int Invocation::usage(const QString& message) const
{
    return refuse(message, commandHelp(command));
}

namespace {

int dispatch(const QStringList& arguments, const ToolCommand*& chosen)
{
    QCommandLineParser parser;
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Every command's options, so that the command is found among them; which
    // command an option belongs to is judged after.
    QSet<QString> added;
    for (const ToolCommand& command : toolCommands()) {
        for (const QCommandLineOption& option : command.options) {
            // A name shared by several commands is registered once, from the first command that
            // has it: "info" comes from import, though export and merge take it too. Commands that
            // share a name must therefore agree on whether it takes a value, or the later one's
            // command line is parsed wrongly.
            if (!added.contains(option.names().constFirst())) {
                added.insert(option.names().constFirst());
                parser.addOption(option);
            }
        }
    }
    // Unlike process, parse returns on an unknown option or a missing value instead of ending the
    // program, so the refusal still reaches finishOutput.
    if (!parser.parse(arguments))
        return refuse(parser.errorText(), generalHelp());
    if (parser.isSet(version)) {
        writeOut(QCoreApplication::applicationName() + u' ' +
                 QCoreApplication::applicationVersion() + u'\n');
        return ExitOk;
    }
    // Not through the parser's own help: on Windows it shows it in a message box
    // when it finds no console, and a run with its output in a file waits on it.
    // Qt's options for a program without QML are none a user needs.
    if (parser.isSet(u"help-all"_s)) {
        writeOut(generalHelp());
        return ExitOk;
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        if (!parser.isSet(help))
            return refuse(u"не указана команда"_s, generalHelp());
        writeOut(generalHelp());
        return ExitOk;
    }
    const QString name = args.takeFirst();
    if (name == HelpCommand) {
        if (args.size() > 1)
            return refuse(u"help: нужна одна команда"_s, generalHelp());
        const ToolCommand* asked = args.isEmpty() ? nullptr : findCommand(args[0]);
        if (!args.isEmpty() && !asked)
            return refuse(u"неизвестная команда «"_s + args[0] + u'»', generalHelp());
        writeOut(asked ? commandHelp(*asked) : generalHelp());
        return ExitOk;
    }
    const ToolCommand* command = findCommand(name);
    if (!command)
        return refuse(u"неизвестная команда «"_s + name + u'»', generalHelp());
    setCommandName(command->name);
    // Set before the checks below, so that a failed write counts by this command's outputFailed
    // even when only its help is printed.
    chosen = command;
    // "dump --json a.qb0" parses, because check registered json, and is refused here, because
    // dump's own list is empty.
    for (const QString& option : parser.optionNames()) {
        if (!help.names().contains(option) && !takes(*command, option)) {
            report(u"параметр "_s + optionShown(option) + u" не относится к команде "_s +
                   command->name);
            return ExitRefused;
        }
    }
    // Comes before the argument count, so "split --help" works without split's three arguments.
    if (parser.isSet(help)) {
        writeOut(commandHelp(*command));
        return ExitOk;
    }
    // Holds references to the table entry and to this local parser, so it is valid only until run
    // returns.
    const Invocation call{*command, parser, args};
    if (args.size() < command->minArgs || (command->maxArgs >= 0 && args.size() > command->maxArgs))
        return call.usage(command->arityError);
    return command->run(call);
}

} // namespace

int runCommandLine(const QStringList& arguments)
{
    const ToolCommand* command = nullptr;
    const int status = dispatch(arguments, command);
    return finishOutput(status, command ? command->outputFailed : ExitFailed);
}

} // namespace qb::tool
