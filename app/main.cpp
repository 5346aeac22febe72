#include "base/BaseFile.h"
#include "base/FileName.h"
#include "base/Memory.h"
#include "base/Translation.h"
#include "base/mdlData.h"
#include "settings/SettingsStore.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"
#include "widgets/AppIcon.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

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

// The FILE of the command line as a full native path (the form the recent list
// keeps), or an empty text when none was given. Ends the program on --help,
// --version and a wrong call. The arguments are read from the bytes the system
// gave: a name that is no UTF-8 must reach the loader as such, to be refused,
// and not as the name of another file.
void describeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(u"Редактор баз вопросов (.qb0 … .qb6)."_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(u"FILE"_s, u"База вопросов, которую открыть при запуске."_s,
                                 u"[FILE]"_s);
}

QString fileArgument(int argc, char** argv)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    parser.process(qb::nativeArguments(argc, argv));
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        fputs(qPrintable(u"qbedit: можно открыть только один файл\n\n"_s + parser.helpText()),
              stderr);
        std::exit(1);
    }
    if (files.isEmpty() || files[0].isEmpty())
        return QString();
    return QDir::toNativeSeparators(QFileInfo(files[0]).absoluteFilePath());
}

// Standard buttons, dialogs and option texts of the toolkit in Russian, like the rest.
void prepare()
{
    qb::installQtTranslation();
    QCoreApplication::setApplicationVersion(qb::editorVersionText());
}

// --help, --version and a wrong call only print: they need no display, and
// are answered before the window system is asked for one.
bool onlyPrints(int argc, char** argv)
{
    QCommandLineParser parser;
    describeCommandLine(parser);
    if (!parser.parse(qb::nativeArguments(argc, argv)))
        return true;
    return parser.isSet(u"help"_s) || parser.isSet(u"help-all"_s) || parser.isSet(u"version"_s) ||
           parser.positionalArguments().size() > 1;
}

// What the toolkit says while it connects to the display, held back: without
// a display it ends the process with English texts and an abort.
QtMessageHandler toolkitHandler = nullptr;
QList<std::pair<QtMsgType, QString>> heldMessages;

void duringStart(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtFatalMsg) {
        heldMessages.append({type, message});
        return;
    }
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString x11 = qEnvironmentVariable("DISPLAY");
    const QString shown = !wayland.isEmpty() ? wayland : x11;
    const QString text =
        shown.isEmpty()
            ? u"qbedit: дисплей не задан (переменные DISPLAY и WAYLAND_DISPLAY пусты); редактору "
              u"нужен графический сеанс\n"_s
            : u"qbedit: не удалось подключиться к дисплею «"_s + shown +
                  u"»; редактору нужен графический сеанс\n"_s;
    std::fputs(text.toUtf8().constData(), stderr);
    std::_Exit(1);
}

// Gives what was held back to the toolkit's own handler once the display is there.
void afterStart()
{
    qInstallMessageHandler(toolkitHandler);
    for (const auto& [type, message] : std::as_const(heldMessages))
        qt_message_output(type, QMessageLogContext(), message);
    heldMessages.clear();
}

} // namespace

int main(int argc, char** argv)
{
    // Before anything is allocated. The start waits for the base it opens: a
    // full one opens in about 0.93× the time for 1.5 MB more at the peak.
    qb::tuneHeapForShortRun();
    if (onlyPrints(argc, argv)) {
        QCoreApplication app(argc, argv);
        prepare();
        fileArgument(argc, argv); // prints and ends the program
        return 0;
    }

    toolkitHandler = qInstallMessageHandler(duringStart);
    QApplication app(argc, argv);
    afterStart();
    prepare();
    // Wayland desktops match the window to its entry (qbedit.desktop) by this name.
    QGuiApplication::setDesktopFileName(u"qbedit"_s);
    QApplication::setWindowIcon(qb::appIcon());
    const QString file = fileArgument(argc, argv);

    // One store for the whole run; it is large, so it lives on the heap.
    auto store = std::make_unique<qb::QuestionStore>();
    qb::SettingsStore settings;
    qb::ui::SystemClock clock;
    qb::ui::Form1 window(*store, settings, clock);
    window.startUp(file);

    QuitWhenExposed quitter;
    if (qEnvironmentVariableIntValue("QBEDIT_EXIT_AFTER_SHOW") == 1) {
        window.winId(); // the native window, so its first expose can be watched
        window.windowHandle()->installEventFilter(&quitter);
    }
    window.show();

    return QApplication::exec();
}
