#pragma once

#include "base/BaseFile.h"

#include <QList>
#include <QString>

#include <optional>

namespace qb::tool {

// How far a load got.
enum class Loaded
{
    Whole,  // every record decoded
    Partly, // an information field, or the records from one on, could not be decoded;
            // the records before are held and the count text keeps the file's
    Not     // nothing usable: the file could not be opened or its lines read
};

// A base file read through the editor's loader, its failures kept, not shown.
class BaseOnDisk
{
public:
    Loaded load(const QString& path);
    // Writes the store to `path` atomically, without an information section
    // when the record is empty.
    std::optional<Failure> write(const QString& path);

    QuestionStore& store() { return m_store; }
    // Records the last load decoded and flagged.
    int held() const { return m_held; }
    const QList<Failure>& failures() const { return m_sink.failures; }

private:
    struct Sink : FailureSink
    {
        void report(const Failure& failure) override { failures.append(failure); }
        QList<Failure> failures;
    };

    QuestionStore m_store;
    int m_held = 0;
    BaseFields m_fields;
    Sink m_sink;
    TextCodec m_codec{m_sink};
    BaseFile m_file{m_store, m_fields, m_codec, m_sink};
};

} // namespace qb::tool
