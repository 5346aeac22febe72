#pragma once

#include "Failure.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <optional>

namespace qb {

// Opens `path` for reading when it names a regular file (a link to one is fine)
// of at most `maxSize` bytes. A FIFO, device, socket or folder fails at once with
// №75 and a larger file with №6, before a byte is read; the open never blocks.
std::optional<Failure> openRegularFile(QFile& file, const QString& path, qint64 maxSize);

// Writes `bytes` to `path` so that either the whole new file is on disk or the
// old one is untouched: every write, the flush, fsync, the commit and the
// folder sync are checked. A target that exists and is not a regular file is
// refused (the commit would replace a FIFO or a device by a regular file).
std::optional<Failure> saveFileGuarded(const QString& path, QByteArrayView bytes);

// True when nothing is at `path` or a regular file (or a link to one) is.
bool isRegularOrAbsent(const QString& path);

} // namespace qb
