/*
 * Lists what a check of the open base finds, lets the user jump to a question from an entry, and
 * follows the base while the window stays open. A run gathers the checker's findings and the
 * unknown words, then hands them to the list, which asks for each row's text when it needs it.
 * Suggestions for misspelt words are sought by a background job that leaves them in the speller's
 * cache; progress only redraws the rows. The watch's generation number decides whether a reported
 * change is worth another run.
 */
#include "ui/dialogs/CheckWindow.h"

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/EntryListModel.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/SpellChecking.h"

#include "base/AppInfo.h"
#include "settings/SettingsStore.h"
#include "spell/BaseSpelling.h"
#include "spell/Speller.h"

#include <QAction>
#include <QMenu>
#include <QSet>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Threads that make suggestions at most.
constexpr int MaxFillThreads = 4;

} // namespace

// Without a speller of its own the window uses the one dialogSpeller gives. Either is held by
// reference, so it must outlive the window.
CheckWindow::CheckWindow(DialogHost& host, spell::Speller* speller)
    : QDialog(host.ownerWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host),
      m_speller(speller ? *speller : dialogSpeller(host.settings().folder(appTitle())))
{
    setObjectName(u"CheckWindow"_s);
    setWindowTitle(u"Проверка базы"_s);
    setModal(false);
    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());

    m_model = new EntryListModel(this);
    lstFindings = new QListView(this);
    lstFindings->setObjectName(u"lstFindings"_s);
    lstFindings->setAccessibleName(u"Замечания"_s);
    lstFindings->setToolTip(u"Замечания по базе: повторы, одинаковые и пустые ответы, символы и "
                            u"длины, которые файл не сохранит, неизвестные слова"_s);
    lstFindings->setModel(m_model);
    lstFindings->setUniformItemSizes(true);
    // One line an entry, cut at the window's edge: long texts do not widen the list.
    lstFindings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFindings->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFindings->setMinimumSize(480, 280);
    lstFindings->setContextMenuPolicy(Qt::CustomContextMenu);

    // Said once, above the list; nothing else changes without dictionaries.
    lblSpelling = new QLabel(m_speller.note(), this);
    lblSpelling->setObjectName(u"lblSpelling"_s);
    lblSpelling->setAccessibleName(u"Орфография"_s);
    lblSpelling->setToolTip(u"Почему не проверяется орфография"_s);
    lblSpelling->setWordWrap(true);
    lblSpelling->setVisible(!m_speller.note().isEmpty());

    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    lblCount->setToolTip(u"Сколько замечаний нашла проверка"_s);

    cmdRefresh = new QPushButton(u"Обновить"_s, this);
    cmdRefresh->setObjectName(u"cmdRefresh"_s);
    cmdRefresh->setToolTip(u"Проверить базу ещё раз"_s);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press this
    // one while it has the focus.
    cmdRefresh->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCount, 1);
    bottom->addWidget(cmdRefresh);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSpelling);
    layout->addWidget(lstFindings, 1);
    layout->addLayout(bottom);

    connect(cmdRefresh, &QPushButton::clicked, this, &CheckWindow::runChecks);
    connect(lstFindings, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    BaseWatch& watch = host.baseWatch();
    connect(&watch, &BaseWatch::changed, this, &CheckWindow::baseChanged);
    connect(&watch, &BaseWatch::closed, this, [this] {
        showFindings({});
        m_words.clear(); // holds the closed base's texts
    });
    // The menu is deleted only after exec returns; its action is handled while exec still runs.
    connect(lstFindings, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QMenu* menu = createContextMenu(pos)) {
            menu->exec(lstFindings->viewport()->mapToGlobal(pos));
            delete menu;
        }
    });
    // The entries are redrawn as suggestions come in; a burst of them is one redraw.
    connect(&m_fill, &BackgroundJob::progressed, this, &CheckWindow::redrawEntries);
    connect(&m_fill, &BackgroundJob::ended, this, &CheckWindow::fillEnded);

    // Runs after the connections are made, so the signals of the job it may start find their
    // handlers.
    runChecks();
    placeBesideOwner(this);
}

CheckWindow::~CheckWindow()
{
    // The job works with this object, its cancel flag and the speller, so it must have ended
    // before the members go.
    stopFill();
}

// Question 5 with the message "M" and others 7 and 9 gives "№5: M: №7, №9"; with place number 0
// the message stands without a number.
QString CheckWindow::entryText(const check::Finding& finding)
{
    QString text = finding.place.number > 0
                       ? u'№' + QString::number(finding.place.number) + u": "_s + finding.message
                       : finding.message;
    if (!finding.others.isEmpty()) {
        QStringList others;
        others.reserve(finding.others.size());
        for (const check::Place& p : finding.others)
            others += u'№' + QString::number(p.number);
        text += u": "_s + others.join(u", "_s);
    }
    return text;
}

void CheckWindow::runChecks()
{
    // This run also answers a queued one: the timer's lambda finds the flag down and does not
    // check again.
    m_queued = false;
    BaseWatch& watch = m_host.baseWatch();
    if (!watch.baseOpen()) {
        showFindings({});
        return;
    }
    const BusyWindow busy(this);
    // Taken before the checks, as the state they belong to; baseChanged compares later generations
    // with it.
    m_generation = watch.generation();
    check::BaseChecker checker;
    const QuestionStore& store = m_host.store();
    checker.check(store);
    addSpelling(checker);
    showFindings(checker.finish());
    fillSuggestions();
}

// Keeps, for each question, the five texts last checked and their unknown words. After an edit to
// one question only that one goes through the speller again, while the rest answer from m_words.
// The kept words are still added on each run, since the checker starts empty.
void CheckWindow::addSpelling(check::BaseChecker& checker)
{
    if (!m_speller.isActive())
        return;
    // Words the user made known since drop out of the kept answers: all anew.
    const quint64 generation = m_speller.ownWordsGeneration();
    if (generation != m_ownWordsGeneration || m_words.empty()) {
        // One entry more than there are questions, so that the question number is the index; entry
        // 0 stays unused.
        m_words.assign(std::size_t(MaxQuest) + 1, {});
        m_ownWordsGeneration = generation;
    }
    const QuestionStore& store = m_host.store();
    for (int n = 1; n <= MaxQuest; ++n) {
        CheckedWords& kept = m_words[std::size_t(n)];
        if (!store.isReady(n)) {
            kept = {};
            continue;
        }
        const auto& answers = store.QuestVersions[n];
        if (!kept.held || kept.texts[0] != store.QuestText[n] || kept.texts[1] != answers[0] ||
            kept.texts[2] != answers[1] || kept.texts[3] != answers[2] ||
            kept.texts[4] != answers[3]) {
            // Only the words the speller has not met yet cost a dictionary look-up.
            kept.held = true;
            kept.texts = {store.QuestText[n], answers[0], answers[1], answers[2], answers[3]};
            kept.words = spell::unknownWordsOf(store, n, m_speller);
        }
        for (const QString& word : std::as_const(kept.words))
            checker.add(check::spellingFinding({0, n}, word));
    }
}

// Builds the text anew at each call, so a suggestion that has reached the cache shows at the next
// redraw without a change to m_findings. The row is not checked here and must lie within
// m_findings.
QString CheckWindow::shownText(int row) const
{
    const check::Finding& finding = m_findings[std::size_t(row)];
    if (finding.kind != check::Finding::Spelling)
        return entryText(finding);
    const QString number = u'№' + QString::number(finding.place.number) + u": "_s;
    if (const auto suggestions = m_speller.cachedSuggestions(finding.word))
        return number + check::spellingMessage(finding.word, *suggestions);
    return number + finding.message + u" (предложения ищутся…)"_s;
}

void CheckWindow::fillSuggestions()
{
    QStringList words;
    QSet<QString> seen;
    for (const check::Finding& f : m_findings) {
        // A word found in three questions makes three entries but is looked up once; words already
        // in the cache are left out.
        if (f.kind == check::Finding::Spelling && !seen.contains(f.word) &&
            !m_speller.cachedSuggestions(f.word)) {
            seen.insert(f.word);
            words.append(f.word);
        }
    }
    if (words.isEmpty())
        return;
    if (m_fill.running()) {
        m_refill = true; // started again for what is left once this one ends
        return;
    }
    // Lowered only once no job is running; earlier it could revive one that was told to stop.
    m_cancelFill = false;
    // A core stays free for the window and the rest of the desktop.
    const int threads = std::max(1, workerCount(MaxFillThreads + 1) - 1);
    // The words and the thread count are copied in, as the job may outlast this call. If
    // workerCount gives 1, the subtraction leaves 0 and max brings it back to one thread.
    m_fill.start([this, words, threads] {
        m_speller.suggestAll(words, threads, &m_cancelFill, spell::Speller::Helpers::Apart,
                             [this] { m_fill.tellProgress(); });
    });
}

void CheckWindow::redrawEntries()
{
    // An empty model has no first or last row to name in the signal.
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0), m_model->index(m_model->rowCount() - 1));
}

void CheckWindow::fillEnded()
{
    redrawEntries();
    if (m_refill) {
        // Lowered before the call, which may raise it again.
        m_refill = false;
        fillSuggestions();
    }
}

void CheckWindow::stopFill()
{
    // The flag goes up before the wait, which would otherwise last until the whole word list is
    // done. Clearing m_refill keeps a late end signal from starting another job.
    m_cancelFill = true;
    m_fill.wait();
    m_refill = false;
}

// Returns null when there is nothing to offer: no entry under the pointer, or an entry that is not
// about spelling. The caller deletes the menu.
QMenu* CheckWindow::createContextMenu(const QPoint& pos)
{
    const QModelIndex index = lstFindings->indexAt(pos);
    if (!index.isValid() || index.row() >= int(m_findings.size()))
        return nullptr;
    const check::Finding& finding = m_findings[std::size_t(index.row())];
    if (finding.kind != check::Finding::Spelling)
        return nullptr;
    auto* menu = new QMenu(this);
    QAction* add = menu->addAction(u"Добавить в словарь"_s);
    // A copy, because addToDictionary moves the findings about and drops this one.
    const QString word = finding.word;
    connect(add, &QAction::triggered, this, [this, word] { addToDictionary(word); });
    return menu;
}

// Edits the present findings instead of running the checks again. On failure the list stays
// untouched.
void CheckWindow::addToDictionary(const QString& word)
{
    if (const auto failure = m_speller.addToUserDictionary(word)) {
        showMessage(this, failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    // Every question's entry of the word goes; the rest stays where it was.
    const int current = lstFindings->currentIndex().row();
    int removedBefore = 0;
    std::vector<check::Finding> kept;
    kept.reserve(m_findings.size());
    for (std::size_t i = 0; i < m_findings.size(); ++i) {
        check::Finding& f = m_findings[i];
        // Counts the removed rows above the current one. With row 5 current and rows 1, 3 and 5
        // removed, the count is 2 and the selection lands on row 3, the entry that followed the
        // old row 5. If nothing followed, min below picks the last row.
        if (f.kind == check::Finding::Spelling && f.word == word)
            removedBefore += int(i) < current;
        else
            kept.push_back(std::move(f));
    }
    showFindings(std::move(kept));
    if (current >= 0 && !m_findings.empty()) {
        const int row = std::min(current - removedBefore, int(m_findings.size()) - 1);
        lstFindings->setCurrentIndex(m_model->index(std::max(row, 0)));
    }
}

void CheckWindow::baseChanged()
{
    // Saves and list refills tell of changes too: the checks run again only
    // when the questions or the information did change, once for a burst.
    // Closed, the window checks again when it is opened.
    if (m_queued || !isVisible())
        return;
    m_queued = true;
    // Fires when control is back in the event loop, so several changes in a row lead to one
    // comparison. As the timer's context, the window takes the pending call with it when
    // destroyed.
    QTimer::singleShot(0, this, [this] {
        if (m_queued && m_host.baseWatch().generation() != m_generation)
            runChecks();
        m_queued = false;
    });
}

void CheckWindow::showFindings(std::vector<check::Finding> findings)
{
    // Stored before the reset, since the model's row texts are read from m_findings.
    m_findings = std::move(findings);
    m_model->reset(int(m_findings.size()), [this](int row) { return shownText(row); });
    lblCount->setText(u"Замечаний: "_s + QString::number(m_findings.size()));
}

void CheckWindow::chooseRow(int row)
{
    if (row < 0 || row >= int(m_findings.size()))
        return;
    const int n = m_findings[std::size_t(row)].place.number;
    // Number 0 marks a finding that belongs to no question, so there is nothing to go to.
    if (n > 0)
        m_host.chooseQuestion(n);
}

void CheckWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the list (it chooses) and never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep their dialog meaning; Escape still closes the window.
    QDialog::keyPressEvent(event);
}

} // namespace qb::ui
