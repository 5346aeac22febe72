#pragma once

#include "base/FileFingerprint.h"
#include "base/RecoveryStore.h"
#include "base/RecoveryWriter.h"

#include <QString>
#include <QTimer>

#include <optional>

namespace qb::ui {

class Form1;

// What the main window keeps to guard the base being edited: the recovery copy
// of its unsaved changes, the base file as last read or written, and the lock
// that keeps a second editor from writing it too. Form1Recovery.cpp wires it.
class BaseGuard
{
public:
    // About two seconds after a change the copy is written; changes meanwhile
    // go into the same copy.
    static constexpr int CopyDelayMs = 2000;

    explicit BaseGuard(Form1& window);
    // The copy of an editor that ends in order is removed.
    ~BaseGuard();

    // The loader has read `path` into the store: its size and time now, the
    // hash once it is settled. A preview (the browse dialog, the count tool)
    // is kept apart: "Выход" puts back the base as it was, and what is known
    // of its file stays.
    void loaded(const QString& path, bool preview = false);
    // The browse dialog opened the file it last previewed.
    void adoptPreview(const QString& path);
    // The base was written to `path`.
    void written(const QString& path) { loaded(path); }
    // The hash `disk` still lacks, when the file is as it was.
    void settleHash();
    // What a copy taken now says of the base.
    RecoveryInfo info(const Form1& window) const;

    RecoveryStore store;
    RecoveryWriter writer{store};
    BaseLock lock;
    QTimer copyTimer;

    QString followed;         // BaseName the lock and the key belong to
    QString key;              // of the recovery copy; empty: no base
    bool copyWritten = false; // a copy of this base may be on disk
    bool failureTold = false; // a failed copy was told; quiet until one succeeds
    bool readOnly = false;
    bool reloaded = false;  // the loader read a file since the last follow
    bool automatic = false; // the save running is the timed or after-change one

    QString diskPath;                     // the file `disk` describes
    FileFingerprint disk;                 // it, as last read or written
    bool hashDue = false;                 // `disk` still lacks the hash
    std::optional<FileFingerprint> asked; // the changed file last asked about
    QString previewPath;
    FileFingerprint preview;

private:
    // The store now holds `path` as it was when `read` was taken of it.
    void follow(const QString& path, const FileFingerprint& read);

    Form1& m_window;
};

} // namespace qb::ui
