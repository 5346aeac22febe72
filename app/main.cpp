#include "base/mdlData.h"
#include "settings/SettingsStore.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// QBEDIT_EXIT_AFTER_SHOW=1 ends the program once the window has first been
// exposed and painted: the start-up time of the whole process can be measured.
class QuitWhenExposed : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Expose) {
            auto* w = qobject_cast<QWindow*>(watched);
            if (w && w->isExposed())
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);

    // Standard buttons and dialogs of the toolkit in Russian, like the rest.
    QTranslator qtTranslator;
    if (qtTranslator.load(u"qtbase_ru"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    // One store for the whole run; it is large, so it lives on the heap.
    auto store = std::make_unique<qb::QuestionStore>();
    qb::SettingsStore settings;
    qb::ui::SystemClock clock;
    qb::ui::Form1 window(*store, settings, clock);
    window.startUp();

    QuitWhenExposed quitter;
    if (qEnvironmentVariableIntValue("QBEDIT_EXIT_AFTER_SHOW") == 1) {
        window.winId(); // the native window, so its first expose can be watched
        window.windowHandle()->installEventFilter(&quitter);
    }
    window.show();

    return QApplication::exec();
}
