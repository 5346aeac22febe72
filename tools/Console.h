#pragma once

#include <QByteArray>
#include <QString>

namespace qb::tool {

// UTF-8 output whatever the locale, so Russian texts arrive intact.
void writeOut(const QByteArray& utf8);
void writeOut(const QString& text);
void writeErr(const QString& text);
// Call once at start: on Windows switches the console to UTF-8.
void prepareConsole();

} // namespace qb::tool
