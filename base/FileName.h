#pragma once

#include "Failure.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qb {

// File names as the system hands them over. A name whose bytes are no valid
// UTF-8 has no text that gives those bytes back: decoded the usual way each bad
// byte becomes U+FFFD, and that text names another file. Such a byte is kept
// as the lone surrogate U+DC00 + byte instead, which no file name encodes to,
// so every open and save refuses the name instead of reaching another file.
QString nameFromNative(QByteArrayView native);
// The command line, each argument read by nameFromNative (on Windows, where
// names are UTF-16, the wide command line; needs the application object).
QStringList nativeArguments(int argc, char** argv);

// The system gets exactly this text back as bytes.
bool isFaithfulName(const QString& path);
// The name for showing: a replacement mark for each byte that is no character.
QString shownName(const QString& path);
// The failure of a name that isFaithfulName refuses (№52, with the reason).
Failure unfaithfulName();

// Paths name the same file as the file system tells names apart (letter case
// ignored on Windows only).
bool samePath(const QString& a, const QString& b);

// The names of a folder's files (everything but folders, hidden and system
// files included) that match one of `masks`, letter case aside, sorted by name.
// Read from the bytes the system keeps, so that a name that is no UTF-8 is
// listed as what it is: QDir leaves it out, or lists it as another file's name.
QStringList folderFiles(const QString& folder, const QStringList& masks);

} // namespace qb
