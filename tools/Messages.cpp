/*
 * Builds every message from the command prefix, an optional shown file name and the text, and
 * sends it through writeErr; the prefix names a command only after setCommandName has run.
 */
#include "Messages.h"

#include "BaseIo.h"
#include "Console.h"

#include "base/FileName.h"

using namespace Qt::StringLiterals;

namespace qb::tool {

namespace {
// Holds the name in a function-local static, constructed at first use; the setter and
// messagePrefix share it by reference.
QString& commandName()
{
    static QString name;
    return name;
}
} // namespace

void setCommandName(const QString& name)
{
    commandName() = name;
}

QString messagePrefix()
{
    return commandName().isEmpty() ? u"qbtool: "_s : u"qbtool "_s + commandName() + u": "_s;
}

QString shownInput(const QString& path)
{
    return isStdStream(path) ? u"стандартный ввод"_s : shownName(path);
}

QString shownOutput(const QString& path)
{
    return isStdStream(path) ? u"стандартный вывод"_s : shownName(path);
}

void report(const QString& text)
{
    writeErr(messagePrefix() + text + u'\n');
}

void reportFile(const QString& shownFile, const QString& text)
{
    report(shownFile + u": "_s + text);
}

void reportFile(const QString& shownFile, const Failure& failure)
{
    reportFile(shownFile, failure.text());
}

} // namespace qb::tool
