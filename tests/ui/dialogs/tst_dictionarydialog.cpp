// "Словарь": the user's words listed, deleted by button or Del, a deletion put
// back with Ctrl+Z, and a word in another encoding left in the file.

#include "UiTestSupport.h"

#include "spell/Speller.h"
#include "ui/dialogs/DictionaryDialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

QStringList rows(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

class TestDictionaryDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeHost m_host;

    std::unique_ptr<spell::Speller> speller(const QByteArray& file)
    {
        const QString path = m_dir.filePath(u"dictionary.txt"_s);
        if (!writeRawFile(path, file))
            qFatal("cannot write the word list");
        auto s = std::make_unique<spell::Speller>();
        s->loadUserDictionary(path);
        return s;
    }

private slots:
    void listsDeletesAndPutsBack()
    {
        const QByteArray cp1251 = QStringEncoder("windows-1251").encode(u"брейн"_s);
        const auto s = speller(u"квиз\nблиц\n"_s.toUtf8() + cp1251 + "\nТривикон\n"_ba);
        DictionaryDialog d(m_host, s.get());
        QCOMPARE(unnamedControls(&d), QStringList{});
        QVERIFY(d.lblFile->text().contains(u"dictionary.txt"_s));
        // Sorted as a reader expects; the line in another encoding is no word here.
        QCOMPARE(rows(d.lstWords), (QStringList{u"блиц"_s, u"квиз"_s, u"Тривикон"_s}));
        d.show();
        d.lstWords->setFocus();
        d.lstWords->setCurrentRow(1);
        QTest::keyClick(d.lstWords, Qt::Key_Delete);
        QCOMPARE(rows(d.lstWords), (QStringList{u"блиц"_s, u"Тривикон"_s}));
        QCOMPARE(d.lstWords->currentRow(), 1); // the next word, ready for another Del
        QVERIFY(!s->isKnown(u"квиз"_s));
        QCOMPARE(readFileBytes(m_dir.filePath(u"dictionary.txt"_s)),
                 u"блиц\n"_s.toUtf8() + cp1251 + "\nТривикон\n"_ba);

        QTest::keyClick(d.lstWords, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rows(d.lstWords), (QStringList{u"блиц"_s, u"квиз"_s, u"Тривикон"_s}));
        QCOMPARE(d.lstWords->currentItem()->text(), u"квиз"_s);
        QVERIFY(s->isKnown(u"квиз"_s));

        d.cmdDelete->click();
        d.cmdDelete->click();
        d.cmdDelete->click();
        QCOMPARE(rows(d.lstWords).size(), 1); // the note that the list is empty
        QVERIFY(!d.cmdDelete->isEnabled());
        QCOMPARE(readFileBytes(m_dir.filePath(u"dictionary.txt"_s)), cp1251 + "\n"_ba);
    }
};

QBE_UI_TEST_MAIN(TestDictionaryDialog)
#include "tst_dictionarydialog.moc"
