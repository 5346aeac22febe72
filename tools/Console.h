#pragma once

#include "base/Failure.h"

#include <QByteArray>
#include <QString>

namespace qb::tool {

// UTF-8 output whatever the locale, so Russian texts arrive intact.
void writeOut(const QByteArray& utf8);
void writeOut(const QString& text);
void writeErr(const QString& text);
// Call once at start: on Windows switches the console to UTF-8.
void prepareConsole();

// Prints every failure on stderr, one line each, optionally after a prefix.
class StderrSink : public FailureSink
{
public:
    void report(const Failure& failure) override;

    QString prefix;
    int reported = 0;
};

} // namespace qb::tool
