// A ru_RU.dic found through DICPATH that makes Hunspell throw while suggesting:
// the question dialog's menu and the check window's fill go on, the user is
// told once which file is damaged, and no word is reported from it.

#include "UiTestSupport.h"

#include "spell/DamagedDictionary.h"
#include "spell/Speller.h"
#include "ui/dialogs/Form3.h"
#include "ui/dialogs/SpellChecking.h"
#include "ui/side/CheckWindow.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

const QString Question = u"Какая экспедиция открыла Антарктиду?"_s;

} // namespace

class TestDamagedDictionary : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FakeHost> m_host;
    std::unique_ptr<MessageRecorder> m_messages;

    // The damaged pair in a folder of its own: a file found damaged stays off
    // for the run, so each case needs one still unused.
    QString damagedFolder(const QString& name)
    {
        const QString folder = m_dir.filePath(name);
        if (!qb::testing::makeDamagedDictionary(folder))
            qFatal("the test needs the hunspell-ru package (scripts/deps.sh)");
        return folder;
    }

private slots:
    void initTestCase()
    {
        // Read when the question dialog's speller is made, at its first opening.
        qputenv("DICPATH", QFile::encodeName(damagedFolder(u"dialog"_s)));
    }
    void init()
    {
        m_host = std::make_unique<FakeHost>();
        m_messages = std::make_unique<MessageRecorder>();
        putQuestion(m_host->store(), 3, Question, u"Беллинсгаузена"_s, u"Кука"_s, u"Скотта"_s,
                    u"Амундсена"_s);
    }
    void cleanup()
    {
        m_messages.reset();
        m_host.reset();
    }

    void rightClickInTheQuestionDialog()
    {
        m_host->NumSelQuest = 3;
        m_host->TitleText = u"Изменение вопроса"_s;
        Form3 d(*m_host);
        QPlainTextEdit* box = d.Text1(0);
        QCOMPARE(box->toPlainText(), Question);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const int at = int(Question.indexOf(u"открыла"_s)) + 2;
        for (int click = 0; click < 2; ++click) {
            QStringList seen;
            QTimer::singleShot(0, &d, [&seen] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    for (const QAction* action : menu->actions())
                        seen.append(action->text());
                    menu->close();
                }
            });
            QTextCursor cursor(box->document());
            cursor.setPosition(at);
            const QPoint point = box->cursorRect(cursor).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, point,
                                    box->viewport()->mapToGlobal(point));
            QApplication::sendEvent(box->viewport(), &event);
            // The box's own menu, with nothing to suggest.
            QVERIFY2(!seen.isEmpty() && !seen.contains(u"Добавить в словарь"_s),
                     qPrintable(seen.join(u" | "_s)));
        }
        // Told once, on the first click.
        QCOMPARE(m_messages->count(), 1);
        QVERIFY2(m_messages->texts().value(0).contains(u"/dialog/ru_RU.dic"_s),
                 qPrintable(m_messages->texts().value(0)));
        QCOMPARE(box->toPlainText(), Question);
        QVERIFY(d.isVisible());
    }

    void checkWindowFill()
    {
        const QString folder = damagedFolder(u"window"_s);
        spell::Speller speller(QStringList{folder, u"/usr/share/hunspell"_s});
        QVERIFY(speller.isActive());
        CheckWindow w(*m_host, &speller);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(!w.fillingSuggestions(), 30000);
        QVERIFY(w.isVisible());
        QVERIFY(w.lblSpelling->isVisible());
        QVERIFY2(w.lblSpelling->text().contains(folder + u"/ru_RU.dic"_s),
                 qPrintable(w.lblSpelling->text()));
        // Every word was unknown to the broken dictionary: none is listed.
        QCOMPARE(rowTexts(w.lstFindings), QStringList{});
        QCOMPARE(m_messages->count(), 0);
    }
};

QBE_UI_TEST_MAIN(TestDamagedDictionary)
#include "tst_damageddictionary.moc"
