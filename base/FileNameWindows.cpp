#include "FileName.h"

#include <QCoreApplication>

namespace qb {

// Qt hands the text to the system as the UTF-16 it is: every name is the
// system's own (an 8-bit form, in the ANSI code page, would not be).
bool isFaithfulName(const QString& path)
{
    Q_UNUSED(path);
    return true;
}

// Names are UTF-16 here: Qt reads the wide command line, where argv holds the
// arguments converted to the ANSI code page (a name outside it is lost).
QStringList nativeArguments(int argc, char** argv)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return QCoreApplication::arguments();
}

} // namespace qb
