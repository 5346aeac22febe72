#pragma once

#include <QByteArray>
#include <QString>

namespace qb::tool {

// UTF-8 output whatever the locale, so Russian texts arrive intact. Every
// write to stdout is checked: false once one has failed.
bool writeOut(const QByteArray& utf8);
bool writeOut(const QString& text);
// At the end of the run: flushes and closes stdout; after a failed write the
// failure goes to stderr and `failedStatus` is returned, else `status`.
int finishOutput(int status, int failedStatus);
void writeErr(const QString& text);
// Call once at start: on Windows switches the console to UTF-8.
void prepareConsole();

} // namespace qb::tool
