/*
 * Tests a name by encoding and decoding it, which a lone surrogate does not survive, and decodes
 * argv.
 */
#include "FileName.h"

#include <QFile>

namespace qb {

bool isFaithfulName(const QString& path)
{
    return QFile::decodeName(QFile::encodeName(path)) == path;
}

QStringList nativeArguments(int argc, char** argv)
{
    QStringList args;
    args.reserve(argc);
    for (int i = 0; i < argc; ++i)
        args.append(nameFromNative(argv[i]));
    return args;
}

} // namespace qb
