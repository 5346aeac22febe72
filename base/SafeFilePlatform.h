#pragma once

// The parts of the guarded open and save that differ between systems, behind
// SafeFile.h's checks of the name: SafeFilePosix.cpp or SafeFileWindows.cpp.

#include "Failure.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <optional>

namespace qb::platform {

// Opens a path already judged a faithful name; see openRegularFile.
std::optional<Failure> openRegular(QFile& file, const QString& path, qint64 maxSize);

// Replaces the file at `path`, a faithful name of a regular file or of none, by
// `bytes`, the new data on disk before the old file goes; see saveFileGuarded.
std::optional<Failure> writeReplacing(const QString& path, QByteArrayView bytes);

} // namespace qb::platform
