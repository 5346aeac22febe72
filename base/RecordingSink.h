#pragma once

#include "Failure.h"

#include <QList>
#include <QStringList>

namespace qb {

// A sink that keeps every failure, in the order reported, instead of showing it.
class RecordingSink : public FailureSink
{
public:
    QList<Failure> failures;

    void report(const Failure& failure) override { failures.append(failure); }
    void clear() { failures.clear(); }
    bool isEmpty() const { return failures.isEmpty(); }

    QList<int> numbers() const
    {
        QList<int> n;
        n.reserve(failures.size());
        for (const Failure& f : failures)
            n.append(f.number);
        return n;
    }
    // The texts of the failure form.
    QStringList texts() const
    {
        QStringList t;
        t.reserve(failures.size());
        for (const Failure& f : failures)
            t.append(f.text());
        return t;
    }
};

} // namespace qb
