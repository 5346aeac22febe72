#include "base/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace qb {

bool installQtTranslation()
{
    auto* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    // Owned by the application, so it lives exactly as long as the texts are used.
    auto* translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace qb
