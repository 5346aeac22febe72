// The check window over a fake host: one entry a finding in the words of
// qbtool check, the count, choosing a question, "Обновить" and following the
// base; unknown words with suggestions filled in later, "Добавить в словарь",
// and the note without dictionaries.

#include "RefusedThreads.h"
#include "UiTestSupport.h"

#include "ui/side/BaseWatch.h"
#include "ui/side/CheckWindow.h"

#include "spell/Speller.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qb;
using namespace qb::ui;
using namespace qb::test;

namespace {

// Three copies of one question (2, 4, 9), equal answers (3), an empty answer
// (4), a character saving changes (9) and one in the information (the base).
void putFixture(QuestionStore& store)
{
    putQuestion(store, 1, u"Чистый вопрос"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
    putQuestion(store, 2, u"Повтор?"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
    putQuestion(store, 3, u"Ответы"_s, u"Да"_s, u"да!"_s, u"нет"_s, u"может"_s);
    putQuestion(store, 4, u"ПОВТОР"_s, u"а"_s, u"б"_s, u"в"_s, QString());
    putQuestion(store, 9, u"повтор ☺"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
    store.BaseInformation[Author] = u"Автор\tс табуляцией"_s;
}

const QStringList fixtureRows{
    u"сведения, поле «Автор»: символы без кода в Windows-1251 или управляющие (при записи "
    u"станут «?» или пробелом): U+0009"_s,
    u"№2: вопрос повторяется: №4"_s,
    u"№3: совпадают ответы: верный ответ, ответ 2"_s,
    u"№4: повторяет №2"_s,
    u"№4: пустой ответ 4"_s,
    u"№9: текст вопроса: символы без кода в Windows-1251 или управляющие (при записи станут «?» "
    u"или пробелом): U+263A"_s,
};

// The fixture with misspelt words: in an answer of 4 (after its empty answer)
// and twice in 7 (text and an answer, one entry).
void putTypos(QuestionStore& store)
{
    store.QuestVersions[4][0] = u"карова"_s;
    putQuestion(store, 7, u"Какая карова даёт малако?"_s, u"Бурёнка"_s, u"карова"_s, u"Зорька"_s,
                u"Пеструшка"_s);
}

// An unknown word's entry text, with the suggestions of a speller of its own.
QString wordEntry(int number, const QString& word)
{
    static spell::Speller reference;
    const QStringList list = reference.suggestions(word);
    QString text = u'№' + QString::number(number) + u": неизвестное слово «"_s + word + u'»';
    return list.isEmpty() ? text : text + u" (предложения: "_s + list.join(u", "_s) + u')';
}

QStringList typoRows()
{
    QStringList rows = fixtureRows;
    rows.insert(5, wordEntry(4, u"карова"_s));
    rows.insert(6, wordEntry(7, u"карова"_s));
    rows.insert(7, wordEntry(7, u"малако"_s));
    return rows;
}

QModelIndex rowOf(const QListView* view, const QString& start)
{
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        const QModelIndex index = view->model()->index(r, 0);
        if (index.data().toString().startsWith(start))
            return index;
    }
    return {};
}

} // namespace

class TestCheckWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeHost> m_host;
    FakeHost& host() { return *m_host; }
    QTemporaryDir m_dir;

    // A speller of the test's own, with nothing asked yet.
    std::unique_ptr<spell::Speller> freshSpeller(const QString& userFile = u"dictionary.txt"_s)
    {
        auto speller = std::make_unique<spell::Speller>();
        speller->loadUserDictionary(m_dir.filePath(userFile));
        return speller;
    }

private slots:
    void initTestCase()
    {
        if (!spell::Speller().isActive())
            QFAIL("the tests need the hunspell-ru and hunspell-en-us packages (scripts/deps.sh)");
    }
    void init()
    {
        m_host = std::make_unique<FakeHost>();
        putFixture(host().store());
    }
    void cleanup() { m_host.reset(); }

    void controls()
    {
        CheckWindow w(host());
        QCOMPARE(
            besideWindowFaults(w, host().owner, u"Проверка базы"_s,
                               {w.cboShow, w.lstFindings, w.lblCount, w.cmdRefresh, w.lblSpelling}),
            QString());
        QCOMPARE(w.cboShow->accessibleName(), u"Показывать"_s);
        QStringList filters;
        for (int i = 0; i < w.cboShow->count(); ++i)
            filters << w.cboShow->itemText(i);
        QCOMPARE(filters,
                 (QStringList{u"Все замечания"_s, u"Повторы"_s, u"Ответы"_s, u"Символы и длины"_s,
                              u"Орфография"_s, u"Имена и названия"_s}));
        QCOMPARE(w.lstFindings->accessibleName(), u"Замечания"_s);
        QCOMPARE(w.cmdRefresh->text(), u"Обновить"_s);
        QVERIFY(!w.lblSpelling->isVisibleTo(&w)); // the dictionaries are there
    }

    // Unknown words stand among the other findings, by question and after the
    // question's others, one entry a question and word. They are there at
    // once; their suggestions come later and fill the entries in.
    void spellingEntriesFilledInLater()
    {
        putTypos(host().store());
        const QStringList filled = typoRows();
        QStringList pending = filled;
        for (int r : {5, 6, 7})
            pending[r] =
                pending[r].section(u" (предложения:"_s, 0, 0) + u" (предложения ищутся…)"_s;
        const auto speller = freshSpeller();
        CheckWindow w(host(), speller.get());
        QCOMPARE(rowTexts(w.lstFindings), pending);
        w.show();
        QCOMPARE(w.lblCount->text(), u"Замечаний: 9"_s);
        QVERIFY(w.fillingSuggestions());
        QTRY_VERIFY_WITH_TIMEOUT(!w.fillingSuggestions(), 30000);
        QCOMPARE(rowTexts(w.lstFindings), filled);
        QVERIFY(rowTexts(w.lstFindings)[5].contains(u"корова"_s));
        // Found once, the suggestions are not made again for the next run.
        w.cmdRefresh->click();
        QCOMPARE(rowTexts(w.lstFindings), typoRows());
        QVERIFY(!w.fillingSuggestions());
    }

    // Threads the system refuses leave the suggestions to the window's own:
    // the entries are filled in all the same, and the window hears of the end
    // through its event loop.
    void fillWithThreadsRefused()
    {
        putTypos(host().store());
        const auto speller = freshSpeller();
        std::unique_ptr<CheckWindow> w;
        {
            const RefusedThreads refusal;
            w = std::make_unique<CheckWindow>(host(), speller.get());
            QVERIFY(w->fillingSuggestions());
            QTRY_VERIFY_WITH_TIMEOUT(!w->fillingSuggestions(), 30000);
            QVERIFY(refusal.refused() > 0);
        }
        QCOMPARE(rowTexts(w->lstFindings), typoRows());
    }

    // A check after a change asks the dictionaries only about the words they
    // were not asked before.
    void recheckAsksOnlyNewWords()
    {
        putTypos(host().store());
        const auto speller = freshSpeller();
        CheckWindow w(host(), speller.get());
        w.show();
        const quint64 first = speller->dictionaryLookups();
        QVERIFY(first > 0);
        putQuestion(host().store(), 8, u"Где сабака?"_s, u"Здесь"_s, u"Там"_s, u"Нигде"_s,
                    u"карова"_s);
        host().store().setCount(host().store().count() + 1);
        host().baseWatch().tellChanged();
        QTRY_VERIFY(rowOf(w.lstFindings, u"№8: неизвестное слово «сабака»"_s).isValid());
        // Где, сабака, Здесь, Там, Нигде
        QCOMPARE(speller->dictionaryLookups() - first, quint64(5));
        QVERIFY(rowOf(w.lstFindings, u"№8: неизвестное слово «карова»"_s).isValid());

        // A word made known elsewhere (the question dialog's "Пропустить")
        // leaves the questions that did not change as well.
        speller->ignore(u"малако"_s);
        host().store().QuestVersions[8][0] = u"Тут"_s;
        host().baseWatch().tellChanged();
        QTRY_VERIFY(!rowOf(w.lstFindings, u"№7: неизвестное слово «малако»"_s).isValid());
        QVERIFY(rowOf(w.lstFindings, u"№7: неизвестное слово «карова»"_s).isValid());
    }

    // "Добавить в словарь" on an unknown word's entry: the word goes into the
    // user's dictionary and every question's entry of it goes from the list.
    void addingToTheDictionaryDropsTheWord()
    {
        putTypos(host().store());
        const auto speller = freshSpeller(u"add/dictionary.txt"_s);
        CheckWindow w(host(), speller.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Other findings have the commands alone.
        const QModelIndex empty = rowOf(w.lstFindings, u"№4: пустой"_s);
        const std::unique_ptr<QMenu> plain(
            w.createContextMenu(w.lstFindings->visualRect(empty).center()));
        QVERIFY(plain);
        QCOMPARE(menuTexts(*plain), (QStringList{u"Изменить..."_s, u"Удалить"_s}));

        const QModelIndex typo = rowOf(w.lstFindings, u"№7: неизвестное слово «карова»"_s);
        w.lstFindings->setCurrentIndex(typo);
        const std::unique_ptr<QMenu> menu(
            w.createContextMenu(w.lstFindings->visualRect(typo).center()));
        QVERIFY(menu);
        // The commands, the word's corrections, then what to do with the word.
        const QStringList fixes = spell::Speller().suggestions(u"карова"_s);
        QVERIFY(fixes.contains(u"корова"_s));
        const QStringList expected = QStringList{u"Изменить..."_s, u"Удалить"_s} + fixes +
                                     QStringList{u"Пропустить везде"_s, u"Добавить в словарь"_s};
        QCOMPARE(menuTexts(*menu), expected);
        menuAction(*menu, u"Добавить в словарь"_s)->trigger();

        QStringList rows = typoRows();
        rows.removeAt(6);
        rows.removeAt(5);
        QTRY_COMPARE(rowTexts(w.lstFindings), rows);
        QCOMPARE(w.lblCount->text(), u"Замечаний: 7"_s);
        QCOMPARE(w.lstFindings->currentIndex().row(), 5); // the next entry, малако
        QFile file(m_dir.filePath(u"add/dictionary.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), u"карова\n"_s.toUtf8());
        // Checked again, the word stays known.
        w.cmdRefresh->click();
        QTRY_COMPARE(rowTexts(w.lstFindings), rows);
    }

    // Probable names are listed under their own filter only; their menu is a
    // misspelling's.
    void namesHaveTheirOwnFilter()
    {
        putTypos(host().store());
        putQuestion(host().store(), 8, u"Что открыл Амундсен?"_s, u"Южный полюс"_s,
                    u"Северный полюс"_s, u"Гренландию"_s, u"Шпицберген"_s);
        const auto speller = freshSpeller(u"names/dictionary.txt"_s);
        CheckWindow w(host(), speller.get());
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(!w.fillingSuggestions(), 30000);
        QCOMPARE(rowTexts(w.lstFindings), typoRows());
        QCOMPARE(w.lblCount->text(), u"Замечаний: 9 из 10"_s);

        w.cboShow->setCurrentIndex(w.cboShow->findText(u"Орфография"_s));
        QCOMPARE(rowTexts(w.lstFindings), typoRows().mid(5, 3));
        w.cboShow->setCurrentIndex(w.cboShow->findText(u"Имена и названия"_s));
        QCOMPARE(rowTexts(w.lstFindings),
                 QStringList{u"№8: возможно, имя или название «Амундсен»"_s});
        const QModelIndex name = w.lstFindings->model()->index(0, 0);
        const std::unique_ptr<QMenu> menu(
            w.createContextMenu(w.lstFindings->visualRect(name).center()));
        QVERIFY(menu);
        QVERIFY(menuAction(*menu, u"Пропустить везде"_s));
        QVERIFY(menuAction(*menu, u"Добавить в словарь"_s));
    }

    // "Пропустить везде" takes every entry of the word, without a save; Ctrl+Z
    // right after "Добавить в словарь" brings its entries back.
    void skipEverywhereAndUndoingAnAddition()
    {
        putTypos(host().store());
        const auto speller = freshSpeller(u"undo/dictionary.txt"_s);
        CheckWindow w(host(), speller.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(!w.fillingSuggestions(), 30000);
        const QModelIndex typo = rowOf(w.lstFindings, u"№4: неизвестное слово «карова»"_s);
        const std::unique_ptr<QMenu> menu(
            w.createContextMenu(w.lstFindings->visualRect(typo).center()));
        menuAction(*menu, u"Пропустить везде"_s)->trigger();
        QStringList rows = typoRows();
        rows.removeAt(6);
        rows.removeAt(5);
        QCOMPARE(rowTexts(w.lstFindings), rows);
        QVERIFY(speller->isKnown(u"карова"_s));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(u"undo/dictionary.txt"_s)));

        const QModelIndex other = rowOf(w.lstFindings, u"№7: неизвестное слово «малако»"_s);
        w.lstFindings->setCurrentIndex(other);
        const std::unique_ptr<QMenu> again(
            w.createContextMenu(w.lstFindings->visualRect(other).center()));
        menuAction(*again, u"Добавить в словарь"_s)->trigger();
        QCOMPARE(rowTexts(w.lstFindings), rows.mid(0, 5) + rows.mid(6));
        w.lstFindings->setFocus();
        QTest::keyClick(w.lstFindings, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(rowTexts(w.lstFindings), rows);
        QVERIFY(!speller->isKnown(u"малако"_s));
        QFile file(m_dir.filePath(u"undo/dictionary.txt"_s));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray());
        QVERIFY(!host().calls.join(u' ').contains(u"Undo"_s)); // the base was left alone
        // Only right after: the next Ctrl+Z is the base's undo again.
        QTest::keyClick(w.lstFindings, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(host().calls.join(u' ').contains(u"Undo"_s));
        QCOMPARE(rowTexts(w.lstFindings), rows);
    }

    // A correction replaces the word in that question only, every place of it
    // there, as one change of the base that undo takes back; its entry goes.
    void correctionReplacesTheWordInItsQuestion()
    {
        putTypos(host().store());
        const auto speller = freshSpeller(u"fix/dictionary.txt"_s);
        CheckWindow w(host(), speller.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY_WITH_TIMEOUT(!w.fillingSuggestions(), 30000);
        const QModelIndex typo = rowOf(w.lstFindings, u"№7: неизвестное слово «карова»"_s);
        w.lstFindings->setCurrentIndex(typo);
        const std::unique_ptr<QMenu> menu(
            w.createContextMenu(w.lstFindings->visualRect(typo).center()));
        QAction* fix = menuAction(*menu, u"корова"_s);
        QVERIFY(fix);
        QVERIFY(fix->font().bold());
        fix->trigger();
        QVERIFY(host().calls.contains(u"storeReplacements исправление «карова»"_s));
        const QuestionStore& store = host().store();
        QCOMPARE(store.QuestText[7], u"Какая корова даёт малако?"_s);
        QCOMPARE(store.QuestVersions[7][1], u"корова"_s); // the answer too
        QCOMPARE(store.QuestVersions[4][0], u"карова"_s); // another question: as it was
        QStringList rows = typoRows();
        rows.removeAt(6);
        QTRY_COMPARE(rowTexts(w.lstFindings), rows);

        // Refused while a save runs: nothing changes.
        host().refuseStore = true;
        const QModelIndex other = rowOf(w.lstFindings, u"№4: неизвестное слово «карова»"_s);
        const std::unique_ptr<QMenu> again(
            w.createContextMenu(w.lstFindings->visualRect(other).center()));
        menuAction(*again, u"корова"_s)->trigger();
        QCOMPARE(store.QuestVersions[4][0], u"карова"_s);
        host().refuseStore = false;
    }

    // A dictionary that cannot be saved says why, and the entries stay.
    void failedAddKeepsTheEntries()
    {
        putTypos(host().store());
        QVERIFY(QDir(m_dir.path()).mkpath(u"a folder"_s));
        const auto speller = freshSpeller(u"a folder"_s);
        MessageRecorder messages;
        CheckWindow w(host(), speller.get());
        const QModelIndex typo = rowOf(w.lstFindings, u"№7: неизвестное слово «малако»"_s);
        const std::unique_ptr<QMenu> menu(
            w.createContextMenu(w.lstFindings->visualRect(typo).center()));
        QVERIFY(menu);
        menuAction(*menu, u"Добавить в словарь"_s)->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(w.findings().size(), std::size_t(9));
        QVERIFY(!speller->isKnown(u"малако"_s));
    }

    // Without dictionaries the window says once what to install; the other
    // findings are as ever and no entry offers the dictionary.
    void withoutDictionariesANote()
    {
        putTypos(host().store());
        QTemporaryDir empty;
        spell::Speller speller(QStringList{empty.path()});
        CheckWindow w(host(), &speller);
        w.show();
        QVERIFY(w.lblSpelling->isVisible());
        QCOMPARE(w.lblSpelling->text(), speller.note());
        QVERIFY(w.lblSpelling->text().contains(u"hunspell-ru"_s));
        QVERIFY(w.lblSpelling->text().contains(u"hunspell-en-us"_s));
        QCOMPARE(rowTexts(w.lstFindings), fixtureRows);
        QVERIFY(!w.fillingSuggestions());
        for (int r = 0; r < w.lstFindings->model()->rowCount(); ++r) {
            const QRect at = w.lstFindings->visualRect(w.lstFindings->model()->index(r, 0));
            const std::unique_ptr<QMenu> menu(w.createContextMenu(at.center()));
            QVERIFY(menu && !menuAction(*menu, u"Добавить в словарь"_s));
        }
        w.cmdRefresh->click();
        QCOMPARE(rowTexts(w.lstFindings), fixtureRows);
        QCOMPARE(w.findChildren<QLabel*>(u"lblSpelling"_s).size(), 1);
    }

    // Closed while suggestions are made: the fill stops, nothing is left running.
    void closingWhileFilling()
    {
        putTypos(host().store());
        const auto speller = freshSpeller();
        auto w = std::make_unique<CheckWindow>(host(), speller.get());
        QVERIFY(w->fillingSuggestions());
        w.reset();
        // No helper is left using the speller.
        QVERIFY(speller->suggestions(u"карова"_s).contains(u"корова"_s));
    }

    // "Показывать": each kind on its own, and the count says how many of all.
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("starts"); // of the entries shown
        QTest::addColumn<QString>("count");
        QTest::newRow("all") << u"Все замечания"_s
                             << QStringList{u"сведения"_s,
                                            u"№2: вопрос"_s,
                                            u"№3"_s,
                                            u"№4: повторяет"_s,
                                            u"№4: пустой"_s,
                                            u"№4: неизв"_s,
                                            u"№7: неизвестное слово «карова»"_s,
                                            u"№7: неизвестное слово «малако»"_s,
                                            u"№8"_s,
                                            u"№9"_s}
                             << u"Замечаний: 10"_s;
        QTest::newRow("repeats and their copies")
            << u"Повторы"_s << QStringList{u"№2: вопрос"_s, u"№4: повторяет"_s}
            << u"Замечаний: 2 из 10"_s;
        QTest::newRow("equal and empty answers")
            << u"Ответы"_s << QStringList{u"№3"_s, u"№4: пустой"_s} << u"Замечаний: 2 из 10"_s;
        QTest::newRow("characters and lengths")
            << u"Символы и длины"_s << QStringList{u"сведения"_s, u"№8"_s, u"№9"_s}
            << u"Замечаний: 3 из 10"_s;
        QTest::newRow("spelling") << u"Орфография"_s
                                  << QStringList{u"№4: неизв"_s,
                                                 u"№7: неизвестное слово «карова»"_s,
                                                 u"№7: неизвестное слово «малако»"_s}
                                  << u"Замечаний: 3 из 10"_s;
    }

    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, starts);
        QFETCH(QString, count);
        putTypos(host().store());
        // A question line longer than a file line holds.
        putQuestion(host().store(), 8, u"Дом "_s.repeated(5000), u"а"_s, u"б"_s, u"в"_s, u"г"_s);
        CheckWindow w(host());
        w.cboShow->setCurrentText(filter);
        QCOMPARE(w.cboShow->currentText(), filter);
        const QStringList rows = rowTexts(w.lstFindings);
        QCOMPARE(rows.size(), starts.size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(rows[i].startsWith(starts[i]), qPrintable(rows[i]));
        QCOMPARE(w.lblCount->text(), count);
        // Checked again, the filter holds.
        w.cmdRefresh->click();
        QCOMPARE(rowTexts(w.lstFindings), rows);
        // Choosing works on the entries shown.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        doubleClickRow(w.lstFindings, w.lstFindings->model()->index(rows.size() - 1, 0));
        const QString last = rows.last();
        if (last.startsWith(u'№'))
            QCOMPARE(host().calls.last(), u"chooseQuestion "_s + last.mid(1).section(u':', 0, 0));
    }

    // Another filter keeps the entry selected where it still shows it, or
    // else the first one shown after it.
    void filterKeepsThePlace()
    {
        CheckWindow w(host());
        w.lstFindings->setCurrentIndex(rowOf(w.lstFindings, u"№4: пустой"_s));
        w.cboShow->setCurrentText(u"Ответы"_s);
        QVERIFY(w.lstFindings->currentIndex().data().toString().startsWith(u"№4: пустой"_s));
        w.lstFindings->setCurrentIndex(rowOf(w.lstFindings, u"№3"_s));
        w.cboShow->setCurrentText(u"Символы и длины"_s);
        QVERIFY(w.lstFindings->currentIndex().data().toString().startsWith(u"№9"_s));
        w.cboShow->setCurrentText(u"Все замечания"_s);
        QVERIFY(w.lstFindings->currentIndex().data().toString().startsWith(u"№9"_s));
    }

    // After a change the entry stays selected, or, when it was fixed, the one
    // that followed it; either stays at the height it had in the list.
    void keepsItsPlace_data()
    {
        QTest::addColumn<int>("fixed");    // the question whose empty answer is filled
        QTest::addColumn<int>("selected"); // the question then selected
        QTest::newRow("the selected entry fixed: the next one") << 101 << 102;
        QTest::newRow("one above fixed: it stays") << 40 << 101;
        QTest::newRow("one below fixed: it stays") << 150 << 101;
        QTest::newRow("the last fixed: the one before") << 200 << 199;
    }

    void keepsItsPlace()
    {
        QFETCH(int, fixed);
        QFETCH(int, selected);
        QuestionStore& store = host().store();
        store.freeAll();
        store.BaseInformation[Author].clear();
        for (int n = 1; n <= 200; ++n)
            putQuestion(store, n, u"Вопрос %1"_s.arg(n), u"а"_s, u"б"_s, u"в"_s, QString());
        store.setCount(200);
        CheckWindow w(host());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int from = fixed == 200 ? 200 : 101;
        const QModelIndex start = rowOf(w.lstFindings, u"№%1:"_s.arg(from));
        w.lstFindings->setCurrentIndex(start);
        w.lstFindings->scrollTo(start, QAbstractItemView::PositionAtCenter);
        const int height = w.lstFindings->visualRect(start).top();
        QVERIFY(height > 0);

        store.QuestVersions[fixed][3] = u"г"_s;
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.findings().size(), std::size_t(199));
        const QModelIndex now = w.lstFindings->currentIndex();
        QCOMPARE(now.data().toString(), u"№%1: пустой ответ 4"_s.arg(selected));
        if (fixed != 200) // the end of the list cannot scroll further
            QCOMPARE(w.lstFindings->visualRect(now).top(), height);
        QVERIFY(w.lstFindings->viewport()->rect().contains(w.lstFindings->visualRect(now)));
        // F7 (the host's "Обновить") keeps it too.
        w.cmdRefresh->click();
        QCOMPARE(w.lstFindings->currentIndex().data().toString(),
                 u"№%1: пустой ответ 4"_s.arg(selected));
    }

    void findingsOfTheBase()
    {
        CheckWindow w(host());
        QCOMPARE(rowTexts(w.lstFindings), fixtureRows);
        QCOMPARE(w.lblCount->text(), u"Замечаний: 6"_s);
    }

    // A repeat's first entry names every other copy, and each copy has an
    // entry of its own naming the first, to be chosen (and deleted) by itself;
    // the menu goes from one copy to the others.
    void everyCopyHasItsEntry()
    {
        QuestionStore& store = host().store();
        store.QuestText[9] = u"Повтор"_s;
        putQuestion(store, 12, u"повтор!"_s, u"а"_s, u"б"_s, u"в"_s, u"г"_s);
        CheckWindow w(host());
        QStringList repeats;
        for (const QString& row : rowTexts(w.lstFindings)) {
            if (row.contains(u"повтор"_s))
                repeats << row;
        }
        QCOMPARE(repeats,
                 (QStringList{u"№2: вопрос повторяется: №4, №9, №12"_s, u"№4: повторяет №2"_s,
                              u"№9: повторяет №2"_s, u"№12: повторяет №2"_s}));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QModelIndex copy = rowOf(w.lstFindings, u"№9: повторяет"_s);
        w.lstFindings->setCurrentIndex(copy);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.lstFindings, &enter);
        QCOMPARE(host().calls.last(), u"chooseQuestion 9"_s);

        const QModelIndex first = rowOf(w.lstFindings, u"№2: вопрос"_s);
        std::unique_ptr<QMenu> menu(w.createContextMenu(w.lstFindings->visualRect(first).center()));
        QCOMPARE(menuTexts(*menu), (QStringList{u"Изменить..."_s, u"Удалить"_s, u"Перейти к №4"_s,
                                                u"Перейти к №9"_s, u"Перейти к №12"_s}));
        menuAction(*menu, u"Перейти к №12"_s)->trigger();
        QCOMPARE(host().calls.last(), u"chooseQuestion 12"_s);
        QCOMPARE(w.lstFindings->currentIndex(), rowOf(w.lstFindings, u"№12: повторяет"_s));
        menu.reset(w.createContextMenu(w.lstFindings->visualRect(copy).center()));
        QCOMPARE(menuTexts(*menu),
                 (QStringList{u"Изменить..."_s, u"Удалить"_s, u"Перейти к №2"_s}));
    }

    void choosing()
    {
        CheckWindow w(host());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        doubleClickRow(w.lstFindings, w.lstFindings->model()->index(2, 0));
        QCOMPARE(host().calls, QStringList{u"chooseQuestion 3"_s});
        w.lstFindings->setCurrentIndex(w.lstFindings->model()->index(5, 0));
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w.lstFindings, &enter);
        QCOMPARE(host().calls.last(), u"chooseQuestion 9"_s);
        // The base's own finding has no question to show.
        doubleClickRow(w.lstFindings, w.lstFindings->model()->index(0, 0));
        QCOMPARE(host().calls.size(), 2);
        QVERIFY(w.isVisible());
    }

    void refreshAndFollowing()
    {
        CheckWindow w(host());
        w.show();
        QuestionStore& store = host().store();
        // Untold, the list keeps what it found; "Обновить" checks again.
        store.QuestVersions[4][3] = u"г"_s;
        QCOMPARE(w.findings().size(), std::size_t(6));
        w.cmdRefresh->click();
        QCOMPARE(w.lblCount->text(), u"Замечаний: 5"_s);
        // A change told by the host is checked again by itself.
        store.freeQuest(3);
        store.setCount(store.count() - 1);
        host().baseWatch().tellChanged();
        QTRY_COMPARE(w.lblCount->text(), u"Замечаний: 4"_s);
        QVERIFY(!rowTexts(w.lstFindings).contains(fixtureRows[2]));
        host().baseWatch().tellClosed();
        QTRY_COMPARE(w.lblCount->text(), u"Замечаний: 0"_s);
        QCOMPARE(w.lstFindings->model()->rowCount(), 0);
        w.cmdRefresh->click(); // no base: nothing to check
        QCOMPARE(w.lstFindings->model()->rowCount(), 0);
    }

    // Closed, it leaves the base alone: the next opening checks it (F7 runs
    // the checks whenever it shows the window).
    void closedWindowChecksNothing()
    {
        CheckWindow w(host());
        QCOMPARE(w.findings().size(), std::size_t(6));
        host().store().freeQuest(3);
        host().baseWatch().tellChanged();
        QTest::qWait(20);
        QCOMPARE(w.findings().size(), std::size_t(6));
    }
};

QBE_UI_TEST_MAIN(TestCheckWindow)
#include "tst_checkwindow.moc"
