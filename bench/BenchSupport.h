#pragma once

// What the window benchmarks share: timing, medians, failing loudly and
// writing sample bases.

#include "base/BaseFile.h"
#include "base/Random.h"
#include "tools/SampleBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace qb::bench {

struct ListSink : FailureSink
{
    QStringList texts;
    void report(const Failure& failure) override { texts += failure.text(); }
};

[[noreturn]] inline void fail(const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", QCoreApplication::applicationName().toUtf8().constData(),
                 what.toUtf8().constData());
    std::exit(1);
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double elapsedMs(const std::function<void()>& run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}

// A sample base of `questions` questions at `path`; the same seed gives the same base.
inline void writeSample(const QString& path, int questions, quint32 seed)
{
    auto store = std::make_unique<QuestionStore>();
    fillSampleBase(*store, questions, seed);
    BaseFields fields;
    fields.BaseName = path;
    ListSink sink;
    Random random(seed);
    TextCodec codec(sink, random);
    BaseFile file(*store, fields, codec, sink);
    if (const auto failure = file.WriteBase())
        fail(QStringLiteral("writing a sample base: ") + failure->text());
}

} // namespace qb::bench
