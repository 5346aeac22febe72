// A base file dropped on the main window opens as a recent-file entry does;
// other drops are left alone.

#include "UiTestSupport.h"

#include "settings/SettingsKeys.h"

#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QUndoStack>
#include <QUrl>

#include <memory>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Sends a drag entering the window and its drop; tells whether each was taken.
// Qt hands the drop (and the moves before it) only to a widget that took the
// entry.
struct DropResult
{
    bool entered = false;
    bool dropped = false;
};

// Sends both events with sendEvent, so no real drag is needed. The caller keeps owning data, which
// has to outlive the call because the events only point at it.
DropResult dropOn(QWidget& window, QMimeData& data)
{
    const QPointF at(window.width() / 2.0, window.height() / 2.0);
    DropResult result;
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(true); // the window must say no itself
    QApplication::sendEvent(&window, &enter);
    result.entered = enter.isAccepted();
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // A fresh drop is marked as refused, so one that Qt does not deliver, as after a refused
    // entry, reads as not taken. Only a handler that accepts it turns dropped to true.
    drop.setAccepted(false);
    QApplication::sendEvent(&window, &drop);
    result.dropped = drop.isAccepted();
    // Runs whatever the drop left in the event queue, so the caller's checks see the window after
    // that work.
    QCoreApplication::processEvents();
    return result;
}

} // namespace

// Every row gets its own window with a two-question base already open. Dropped samples hold three
// or four questions, so the count in Combo1 alone tells which base is loaded.
class TestDrop : public QObject, FixtureFolder
{
    Q_OBJECT

    std::unique_ptr<WindowEnv> m_env;
    // The path of the base opened by init(). It must still be in BaseName after a refused drop,
    // and changesFirst() reads it back from disk.
    QString m_current;

    // Valid only between init() and cleanup(), while m_env holds a window.
    Form1& form() { return *m_env->form; }

private slots:
    void init()
    {
        m_env = std::make_unique<WindowEnv>();
        // Settings are filled in before start(), so that start-up already works with them.
        m_env->settings.set(keys::TimeSave, u"0"_s);
        m_env->start();
        m_current = sampleBase(u"current.qb0"_s, 2);
        form().openFile(m_current);
    }
    void cleanup() { m_env.reset(); }

    void drops_data()
    {
        QTest::addColumn<QStringList>("names"); // files made in the folder, or addresses
        QTest::addColumn<bool>("opens");        // the first one
        QTest::newRow("base") << QStringList{u"a.qb1"_s} << true;
        QTest::newRow("first type") << QStringList{u"a.qb0"_s} << true;
        QTest::newRow("last type") << QStringList{u"a.qb6"_s} << true;
        // The type is matched without regard to case, and the Cyrillic name has to survive the
        // trip through a file URL.
        QTest::newRow("type in capitals") << QStringList{u"Б.QB4"_s} << true;
        QTest::newRow("Cyrillic name with spaces") << QStringList{u"моя база.qb2"_s} << true;
        QTest::newRow("no base type") << QStringList{u"a.qb7"_s} << false;
        QTest::newRow("text file") << QStringList{u"a.txt"_s} << false;
        QTest::newRow("type inside the name") << QStringList{u"a.qb1.bak"_s} << false;
        QTest::newRow("folder named as a base") << QStringList{u"dir.qb1/"_s} << false;
        QTest::newRow("pipe named as a base") << QStringList{u"pipe.qb1|"_s} << false;
        QTest::newRow("missing file") << QStringList{u"gone.qb1?"_s} << false;
        // More than one file is refused as a whole: the first base is not opened in place of both.
        QTest::newRow("two bases") << QStringList{u"a.qb1"_s, u"b.qb1"_s} << false;
        QTest::newRow("web address") << QStringList{u"http://example.org/a.qb1"_s} << false;
        QTest::newRow("no address") << QStringList{} << false;
    }

    void drops()
    {
        // A name ending in "/" is made as a folder, in "|" as a pipe; "?" is not made.
        QFETCH(QStringList, names);
        QFETCH(bool, opens);
        QList<QUrl> urls;
        for (const QString& name : names) {
            if (name.contains(u"://"_s)) {
                urls << QUrl(name);
            } else if (name.endsWith(u'/')) {
                QVERIFY(QDir(path(QString())).mkpath(name));
                // The slash is cut off, so the URL reads dir.qb1 just like a file. Only a look at
                // the disk can tell the folder from a base.
                urls << QUrl::fromLocalFile(path(name.chopped(1)));
            } else if (name.endsWith(u'|')) {
                const QString pipe = path(name.chopped(1));
                // Opening a pipe for reading normally blocks until something writes to it, so a
                // window that tried to open this one would hang the test instead of refusing the
                // drop.
                QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
                urls << QUrl::fromLocalFile(pipe);
            } else if (name.endsWith(u'?')) {
                urls << QUrl::fromLocalFile(path(name.chopped(1)));
            } else {
                urls << QUrl::fromLocalFile(sampleBase(name, 3));
            }
        }
        QMimeData data;
        // The row without names carries plain text that looks like a base name. It shows that text
        // alone, with no URL, is not enough.
        if (urls.isEmpty())
            data.setText(u"a.qb1"_s);
        else
            data.setUrls(urls);

        const DropResult result = dropOn(form(), data);
        QCOMPARE(result.entered, opens);
        QCOMPARE(result.dropped, opens);
        // Neither outcome may show a message: a refused drop is ignored silently.
        QCOMPARE(m_env->messages.texts(), QStringList{});
        if (opens) {
            const QString opened = QDir::toNativeSeparators(urls.front().toLocalFile());
            QCOMPARE(form().BaseName, opened);
            QCOMPARE(form().Combo1->count(), 3);
            QCOMPARE(form().Combo1->currentText(), u"Вопрос №1"_s);
            QCOMPARE(m_env->settings.fileList().first(), opened);
        } else {
            QCOMPARE(form().BaseName, m_current);
            QCOMPARE(form().Combo1->count(), 2);
        }
    }

    void changesFirst_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("countInCurrent"); // after the drop
        // The current base has two questions and one is deleted. Answering No leaves 2 in its
        // file, answering Yes writes 1.
        QTest::newRow("not saved") << Answer::No << u"2"_s;
        QTest::newRow("saved") << Answer::Yes << u"1"_s;
    }

    // Unsaved changes are asked about first; the history starts afresh.
    void changesFirst()
    {
        QFETCH(Answer, answer);
        QFETCH(QString, countInCurrent);
        m_env->messages.answerNext(Answer::Yes); // the delete
        // Refreshes the enabled states at once instead of waiting for a tick. A disabled button
        // ignores click(), so without this the delete might not happen.
        form().Timer1_Timer();
        form().cmdDelQuest->click();
        QVERIFY(form().EditBase);
        // Drops the delete's own question, so that the later comparison sees only what the drop
        // asked.
        m_env->messages.clear();
        m_env->messages.answerNext(answer);

        const QString other = sampleBase(u"other.qb3"_s, 4);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(other)});
        QVERIFY(dropOn(form(), data).dropped);
        QCOMPARE(m_env->messages.texts(), QStringList{u"Сохранить изменения ?"_s});
        QCOMPARE(form().BaseName, other);
        QCOMPARE(form().Combo1->count(), 4);
        QVERIFY(!form().EditBase);
        QCOMPARE(form().undoStack().count(), 0);

        // Loads the old base from disk with a separate reader, because the window now holds the
        // other base and cannot show whether the file was written.
        FakeHost reader;
        reader.BaseName = m_current;
        reader.LoadBase();
        QCOMPARE(reader.store().QuestText[0], countInCurrent);
    }

    // Wherever the pointer is over the window, the drop reaches the window: no
    // control takes it on the way.
    void controlsLeaveDropsToWindow()
    {
        QVERIFY(form().acceptDrops());
        QStringList taking;
        for (const QWidget* w : form().findChildren<QWidget*>()) {
            if (w->acceptDrops())
                taking << w->objectName() + u'/' +
                              QString::fromLatin1(w->metaObject()->className());
        }
        // Comparing the list rather than a flag makes a failure print the name and class of each
        // control that takes drops.
        QCOMPARE(taking, QStringList{});
    }
};

QBE_UI_TEST_MAIN(TestDrop)
#include "tst_drop.moc"
