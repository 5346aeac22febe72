#pragma once

#include "Failure.h"
#include "LoadResult.h"
#include "TextCodec.h"
#include "mdlData.h"

#include <QString>

#include <optional>

namespace qb {

// The public fields of the current base that the loader and the writer read
// and set; the windows hand the rest of their work through ui::PublicFields.
struct BaseFields
{
    bool SaveBase = false;
    QString BaseName; // path; "New" for a never saved base; empty: no base
    QString BaseNF;   // file name part of BaseName
    qint64 BaseSize = 0;
    qint16 NumSelQuest = 0;
    bool EditBase = false;
    bool ZeroInfo = false;
};

// Calls the loader and writer make into the window that owns them.
class BaseHooks
{
public:
    virtual ~BaseHooks() = default;
    // Clears the question display and information panels (the record itself is
    // emptied by the loader).
    virtual void DelInfo() {}
    // Reports one more step of a save's progress.
    virtual void ShowProgress() {}
    // The loader has opened the file and is about to read it; another program
    // may still change it.
    virtual void BaseOpened() {}
};

// The largest file a base can be: 30000 records of the longest line, and the
// information section's lines. Anything larger is refused before it is read.
constexpr qint64 MaxBaseFileSize = qint64(MaxQuest + 16) * (MaxTextLength + 2);

// The editor version text written into every saved base: "0.07.2".
QString editorVersionText();
// The closing line of every base file, as text.
QString closingLine();

// Reads and writes question base files into one store.
class BaseFile
{
public:
    BaseFile(QuestionStore& store, BaseFields& fields, TextCodec& codec, FailureSink& sink,
             BaseHooks* hooks = nullptr);

    // Reads fields.BaseName into the store; reports its own failures and tells
    // how the load ended.
    LoadResult LoadBase();
    // The failure of a path LoadBase would refuse before reading a byte (no
    // regular file, larger than any base, a name the system cannot be given),
    // found without touching the store; a missing or unreadable file is the
    // loader's to report.
    static std::optional<Failure> refusedPath(const QString& path);
    // Writes the store to fields.BaseName atomically: on failure the old file is
    // untouched and the failure is returned (not reported).
    std::optional<Failure> WriteBase();
    // The bytes WriteBase would write (sets the Version field like WriteBase).
    // Fails on a field or line the loader could not read back.
    std::optional<Failure> buildFile(QByteArray& out);

    QuestionStore& store() { return m_store; }

private:
    QuestionStore& m_store;
    BaseFields& m_fields;
    TextCodec& m_codec;
    FailureSink& m_sink;
    BaseHooks* m_hooks;
};

} // namespace qb
