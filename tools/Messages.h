#pragma once

// qbtool's messages on stderr, all in one shape: "qbtool COMMAND: FILE: text"
// for anything about a file, "qbtool COMMAND: text" otherwise.

#include "base/Failure.h"

#include <QString>

namespace qb::tool {

// The command the messages of this run speak for; empty before one is known.
void setCommandName(const QString& name);
// "qbtool COMMAND: " (or "qbtool: " without a command).
QString messagePrefix();

// What a name is shown as: the name itself, or "стандартный ввод" /
// "стандартный вывод" for "-".
QString shownInput(const QString& path);
QString shownOutput(const QString& path);

void report(const QString& text);
void reportFile(const QString& shownFile, const QString& text);
void reportFile(const QString& shownFile, const Failure& failure);

} // namespace qb::tool
