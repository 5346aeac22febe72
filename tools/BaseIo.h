#pragma once

#include "base/BaseFile.h"

#include <QList>
#include <QString>

#include <memory>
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

// The store of a qbtool process. Never freed: at exit the system takes the
// memory back at once, where freeing 150,000 texts one by one would cost a
// fifth of a load.
QuestionStore& processStore();

// A base file read through the editor's loader, its failures kept, not shown.
class BaseOnDisk
{
public:
    // With a store of its own.
    BaseOnDisk();
    // On `store`, which outlives it.
    explicit BaseOnDisk(QuestionStore& store);

    Loaded load(const QString& path);
    // The last load decoded every record (the loader sets NumSelQuest only when
    // it ran to its end); an information field may still have failed (Partly).
    bool recordsWhole() const { return m_fields.NumSelQuest == 1; }
    // Writes the store to `path` atomically, without an information section
    // when the record is empty.
    std::optional<Failure> write(const QString& path);

    QuestionStore& store() { return m_store; }
    const QuestionStore& store() const { return m_store; }
    // Records the last load decoded and flagged.
    int held() const { return m_held; }
    const QList<Failure>& failures() const { return m_sink.failures; }

private:
    struct Sink : FailureSink
    {
        void report(const Failure& failure) override { failures.append(failure); }
        QList<Failure> failures;
    };

    std::unique_ptr<QuestionStore> m_own;
    QuestionStore& m_store;
    int m_held = 0;
    BaseFields m_fields;
    Sink m_sink;
    TextCodec m_codec{m_sink};
    BaseFile m_file{m_store, m_fields, m_codec, m_sink};
};

} // namespace qb::tool
