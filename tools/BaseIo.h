#pragma once

#include "base/BaseFile.h"
#include "base/RecordingSink.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace qb::tool {

// "-" names standard input or output wherever a file is named; a file of
// that name is reached as "./-".
inline bool isStdStream(const QString& path)
{
    return path == QLatin1StringView("-");
}

// The failure of a read from `file`, opened on `path`; standard input has no
// name to ask the system about.
inline Failure readFailure(const QFileDevice& file, const QString& path)
{
    return isStdStream(path) ? Failure::fromNumber(FailNo::DeviceIo)
                             : Failure::fromFile(file, path, false);
}

// How far a load got (after a Partly load the count text keeps the file's).
using Loaded = LoadEnd;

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

    // "-": the base on standard input.
    Loaded load(const QString& path);
    // The size of the file the last load read.
    qint64 size() const { return m_size; }
    // The last load decoded every record; an information field may still have
    // failed (Partly).
    bool recordsWhole() const { return m_result.recordsWhole; }
    // Writes the store to `path` atomically, without an information section
    // when the record is empty; "-": to standard output.
    std::optional<Failure> write(const QString& path);

    QuestionStore& store() { return m_store; }
    const QuestionStore& store() const { return m_store; }
    // Records the last load decoded and flagged.
    int held() const { return m_result.flagged; }
    const QList<Failure>& failures() const { return m_sink.failures; }

private:
    std::unique_ptr<QuestionStore> m_own;
    QuestionStore& m_store;
    LoadResult m_result;
    qint64 m_size = 0;
    BaseFields m_fields;
    RecordingSink m_sink;
    TextCodec m_codec{m_sink};
    BaseFile m_file{m_store, m_fields, m_codec, m_sink};
};

} // namespace qb::tool
