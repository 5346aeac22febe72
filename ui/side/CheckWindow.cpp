#include "ui/side/CheckWindow.h"

#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/SpellChecking.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/EntryListModel.h"
#include "ui/side/SideCommands.h"
#include "ui/side/SideHost.h"

#include "base/AppInfo.h"
#include "settings/SettingsStore.h"
#include "spell/BaseSpelling.h"
#include "spell/Speller.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QSet>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// Threads that make suggestions at most.
constexpr int MaxFillThreads = 4;

// What makes an entry the same one after the base was checked again: its place
// and kind, and what it says, except for a repeat, whose other copies may change.
struct EntryKey
{
    int file;
    int number;
    int kind;
    QString text;

    explicit EntryKey(const check::Finding& f)
        : file(f.place.file), number(f.place.number), kind(f.kind),
          text(f.kind == check::Finding::Repeat || f.kind == check::Finding::Copy ? QString()
               : f.kind == check::Finding::Spelling                               ? f.word
                                                                                  : f.message)
    {
    }
    bool operator==(const EntryKey& o) const
    {
        return file == o.file && number == o.number && kind == o.kind && text == o.text;
    }
};

// "№N" in the open base, "NAME №N" in another; `files` holds their names by file.
QString placeText(const check::Place& p, const QStringList& files)
{
    const QString base = p.file > 0 ? files.value(p.file) : QString();
    const QString number = u'№' + QString::number(p.number);
    return base.isEmpty() ? number : base + u' ' + number;
}

} // namespace

CheckWindow::CheckWindow(SideHost& host, spell::Speller* speller)
    : SideWindow(host, u"CheckWindow"_s, u"Проверка базы"_s),
      m_speller(speller ? *speller : dialogSpeller(host.settings().folder(appTitle())))
{

    m_model = new EntryListModel(this);
    lstFindings = new EntryListView(QSize(480, 280), this);
    lstFindings->setObjectName(u"lstFindings"_s);
    lstFindings->setAccessibleName(u"Замечания"_s);
    lstFindings->setToolTip(u"Замечания по базе: повторы, одинаковые и пустые ответы, символы и "
                            u"длины, которые файл не сохранит, неизвестные слова"_s);
    lstFindings->setModel(m_model);
    lstFindings->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel); // keeps a row's height

    cboShow = new QComboBox(this);
    cboShow->setObjectName(u"cboShow"_s);
    cboShow->setAccessibleName(u"Показывать"_s);
    cboShow->setToolTip(u"Какие замечания показывать"_s);
    for (const FindingFilter& filter : findingFilters())
        cboShow->addItem(filter.caption);
    auto* showLabel = new QLabel(u"&Показывать:"_s, this);
    showLabel->setBuddy(cboShow);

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
    cmdRefresh->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblCount, 1);
    bottom->addWidget(cmdRefresh);
    chkAllBases = new QCheckBox(u"Все базы &папки"_s, this);
    chkAllBases->setObjectName(u"chkAllBases"_s);
    chkAllBases->setToolTip(u"Проверить также другие базы папки открытой базы и повторы между "
                            u"ними"_s);
    connect(chkAllBases, &QCheckBox::toggled, this, &CheckWindow::folderChanged);
    connect(&host.baseWatch().collection(), &check::Collection::changed, this,
            &CheckWindow::folderChanged);

    auto* top = new QHBoxLayout;
    top->addWidget(showLabel);
    top->addWidget(cboShow);
    top->addStretch(1);
    top->addWidget(chkAllBases);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSpelling);
    layout->addLayout(top);
    layout->addWidget(lstFindings, 1);
    layout->addLayout(bottom);

    connect(cmdRefresh, &QPushButton::clicked, this, &CheckWindow::runChecks);
    connect(lstFindings, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    BaseWatch& watch = host.baseWatch();
    connect(&watch, &BaseWatch::changed, this, &CheckWindow::followBase);
    connect(&watch, &BaseWatch::closed, this, [this] {
        takeFindings({});
        m_words.clear(); // holds the closed base's texts
    });
    connect(cboShow, &QComboBox::currentIndexChanged, this, &CheckWindow::filterChanged);
    m_commands = new SideCommands(this, host, lstFindings,
                                  [this](int row) {
                                      // A finding of another base has no question of the open one.
                                      const check::Place& place = shownFinding(row).place;
                                      return place.file > 0 ? -1 : place.number;
                                  },
                                  {HostCommand::Edit, HostCommand::Delete, HostCommand::Undo,
                                   HostCommand::Redo, HostCommand::Find, HostCommand::FindNext,
                                   HostCommand::FindPrevious, HostCommand::Check});
    m_commands->setEntryActions([this](QMenu& menu, int row) {
        const check::Finding& finding = shownFinding(row);
        // Of another base only what is done with a word: its questions are not here.
        if (finding.place.file > 0 && !isWordFinding(finding))
            return;
        addFindingActions(menu, finding, *this);
    });
    lstFindings->installEventFilter(this);
    // The entries are redrawn as suggestions come in; a burst of them is one redraw.
    connect(&m_fill, &BackgroundJob::progressed, this, &CheckWindow::redrawEntries);
    connect(&m_fill, &BackgroundJob::ended, this, &CheckWindow::fillEnded);
    connect(&m_folderSpelling, &BackgroundJob::ended, this, &CheckWindow::folderSpellingEnded);

    runChecks();
    placeBeside();
}

DialogHost& CheckWindow::host()
{
    return m_host;
}

CheckWindow::~CheckWindow()
{
    m_cancelFolderSpelling = true;
    m_folderSpelling.wait();
    stopFill();
}

QString CheckWindow::entryText(const check::Finding& finding, const QStringList& files)
{
    const QString base = finding.place.file > 0 ? files.value(finding.place.file) : QString();
    QString text = finding.place.number > 0
                       ? placeText(finding.place, files) + u": "_s + finding.message
                   : base.isEmpty() ? finding.message
                                    : base + u": "_s + finding.message;
    if (!finding.others.isEmpty()) {
        QStringList others;
        others.reserve(finding.others.size());
        for (const check::Place& p : finding.others)
            others += placeText(p, files);
        // "вопрос повторяется: №4, №9"; a copy "повторяет №2"
        text += (finding.kind == check::Finding::Copy ? u" "_s : u": "_s) + others.join(u", "_s);
    }
    return text;
}

void CheckWindow::runChecks()
{
    caughtUp();
    BaseWatch& watch = m_host.baseWatch();
    if (!watch.baseOpen()) {
        takeFindings({});
        return;
    }
    const BusyWindow busy(this);
    m_generation = watch.generation();
    check::BaseChecker checker;
    const QuestionStore& store = m_host.store();
    checker.check(store);
    addSpelling(checker);
    addFolderBases(checker);
    takeFindings(check::withEveryCopy(checker.finish()));
    fillSuggestions();
}

void CheckWindow::addSpelling(check::BaseChecker& checker)
{
    if (!m_speller.isActive())
        return;
    // Words the user made known since drop out of the kept answers: all anew.
    const quint64 generation = m_speller.ownWordsGeneration();
    if (generation != m_ownWordsGeneration || m_words.empty()) {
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
        for (const spell::UnknownWord& word : kept.words)
            checker.add(wordFinding({0, n}, word));
    }
}

check::Finding CheckWindow::wordFinding(check::Place place, const spell::UnknownWord& word) const
{
    // A word not yet looked at stands as a misspelling until the fill has looked.
    if (m_speller.cachedKindOf(word.text, word.atSentenceStart) == spell::UnknownKind::Name)
        return check::nameFinding(place, word.text);
    check::Finding finding = check::spellingFinding(place, word.text);
    finding.atSentenceStart = word.atSentenceStart;
    return finding;
}

QString CheckWindow::shownText(int row) const
{
    const check::Finding& finding = shownFinding(row);
    if (finding.kind != check::Finding::Spelling)
        return entryText(finding, m_fileNames);
    // An unknown word is always in a question.
    const QString number = placeText(finding.place, m_fileNames) + u": "_s;
    // A word not yet looked at may still turn out a name: no suggestions shown before.
    if (m_speller.cachedKindOf(finding.word, finding.atSentenceStart)) {
        if (const auto suggestions = m_speller.cachedSuggestions(finding.word))
            return number + check::spellingMessage(finding.word, *suggestions);
    }
    return number + finding.message + u" (предложения ищутся…)"_s;
}

void CheckWindow::fillSuggestions()
{
    // First the looks that tell names from misspellings (a few milliseconds a
    // word), then the misspellings' suggestions, then the names' for their menus.
    QStringList looks, words, names;
    QSet<QString> seen;
    for (const check::Finding& f : m_findings) {
        if (!isWordFinding(f) || seen.contains(f.word))
            continue;
        seen.insert(f.word);
        if (!m_speller.cachedKindOf(f.word, f.atSentenceStart))
            looks.append(f.word);
        if (!m_speller.cachedSuggestions(f.word))
            (f.kind == check::Finding::Name ? names : words).append(f.word);
    }
    words += names;
    if (words.isEmpty() && looks.isEmpty())
        return;
    if (m_fill.running()) {
        m_refill = true; // started again for what is left once this one ends
        return;
    }
    m_cancelFill = false;
    // A core stays free for the window and the rest of the desktop.
    const int threads = std::max(1, workerCount(MaxFillThreads + 1) - 1);
    m_fill.start([this, looks, words, threads] {
        m_speller.lookAndSuggestAll(looks, words, threads, &m_cancelFill,
                                    spell::Speller::Helpers::Apart,
                                    [this] { m_fill.tellProgress(); });
    });
}

void CheckWindow::redrawEntries()
{
    // The names found so far leave the misspellings for their own entries.
    const auto becameName = [this](const check::Finding& f) {
        return f.kind == check::Finding::Spelling &&
               m_speller.cachedKindOf(f.word, f.atSentenceStart) == spell::UnknownKind::Name;
    };
    if (std::any_of(m_findings.cbegin(), m_findings.cend(), becameName)) {
        std::vector<check::Finding> settled = m_findings;
        for (check::Finding& f : settled) {
            if (becameName(f))
                f = check::nameFinding(f.place, f.word);
        }
        takeFindings(std::move(settled));
    }
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0), m_model->index(m_model->rowCount() - 1));
}

void CheckWindow::fillEnded()
{
    redrawEntries();
    const QString note = m_speller.note();
    if (note != lblSpelling->text()) {
        // A dictionary broke on the way: it knows every word from now on, and
        // what it called unknown before cannot be trusted either.
        m_speller.takeDamageNote(); // said here, not again by another window
        lblSpelling->setText(note);
        lblSpelling->setVisible(!note.isEmpty());
        dropFindings([this](const check::Finding& f) {
            return isWordFinding(f) && m_speller.isKnown(f.word);
        });
    }
    if (m_refill) {
        m_refill = false;
        fillSuggestions();
    }
}

void CheckWindow::stopFill()
{
    m_cancelFill = true;
    m_fill.wait();
    m_refill = false;
}

QMenu* CheckWindow::createContextMenu(const QPoint& pos)
{
    return m_commands->createMenu(lstFindings->indexAt(pos).row());
}

void CheckWindow::choose(int n)
{
    m_host.chooseQuestion(n);
    for (std::size_t row = 0; row < m_shown.size(); ++row) {
        if (shownFinding(int(row)).place.number == n) {
            lstFindings->setCurrentIndex(m_model->index(int(row)));
            return;
        }
    }
}

void CheckWindow::wordAdded(const QString& word)
{
    m_lastAdded = word;
}

bool CheckWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Z right after "Добавить в словарь" takes the word out again; after
    // anything else it is the base's undo.
    if (watched == lstFindings && !m_lastAdded.isEmpty() &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Undo)) {
            event->accept();
            if (event->type() == QEvent::KeyPress)
                undoAddition();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CheckWindow::undoAddition()
{
    const QString word = std::exchange(m_lastAdded, QString());
    if (const auto failure = m_speller.removeFromUserDictionary(word)) {
        showMessage(this, failure->text(), Buttons::Ok, Icon::Critical);
        return;
    }
    runChecks();
}

void CheckWindow::dropFindings(const std::function<bool(const check::Finding&)>& drop)
{
    std::vector<check::Finding> kept;
    kept.reserve(m_findings.size());
    for (const check::Finding& f : m_findings) {
        if (!drop(f))
            kept.push_back(f);
    }
    const QString added = m_lastAdded;
    takeFindings(std::move(kept));
    m_lastAdded = added;
}

bool CheckWindow::baseMoved()
{
    // The questions or the information changed, not merely a save or a list refill.
    return m_host.baseWatch().generation() != m_generation;
}

void CheckWindow::takeFindings(std::vector<check::Finding> findings)
{
    m_lastAdded.clear(); // the list changed since: Ctrl+Z is the base's again
    const std::vector<check::Finding> old = std::exchange(m_findings, std::move(findings));
    const std::vector<int> oldShown = m_shown;
    const int current = lstFindings->currentIndex().row();
    showFiltered([&](std::size_t i) -> const check::Finding* {
        const std::size_t row = std::size_t(current) + i;
        return current >= 0 && row < oldShown.size() ? &old[std::size_t(oldShown[row])] : nullptr;
    });
}

void CheckWindow::filterChanged()
{
    // The entry stays where the filter still shows it, or else the next one shown.
    const int current = lstFindings->currentIndex().row();
    const std::size_t from = current >= 0 ? std::size_t(m_shown[std::size_t(current)]) : 0;
    showFiltered([&](std::size_t i) -> const check::Finding* {
        return current >= 0 && from + i < m_findings.size() ? &m_findings[from + i] : nullptr;
    });
}

void CheckWindow::showFiltered(
    const std::function<const check::Finding*(std::size_t i)>& candidates)
{
    const FindingFilter& filter =
        findingFilters()[std::size_t(std::max(cboShow->currentIndex(), 0))];
    m_shown.clear();
    for (std::size_t i = 0; i < m_findings.size(); ++i) {
        if (filter.shows(m_findings[i].kind))
            m_shown.push_back(int(i));
    }
    QScrollBar* scroll = lstFindings->verticalScrollBar();
    const int top = scroll->value();
    const QModelIndex current = lstFindings->currentIndex();
    const int height = current.isValid() ? lstFindings->visualRect(current).top() : 0;
    // The view may ask for a row while the reset begins, by the old count.
    m_model->reset(int(m_shown.size()), [this](int row) {
        return std::size_t(row) < m_shown.size() ? shownText(row) : QString();
    });
    QString count = QString::number(m_shown.size());
    if (m_shown.size() < m_findings.size())
        count += u" из "_s + QString::number(m_findings.size());
    lblCount->setText(u"Замечаний: "_s + count);

    if (!candidates(0) || m_shown.empty())
        return;
    // The entries are in the order of place and kind: each candidate is looked
    // for among those of its place and kind alone.
    const auto order = [](const check::Finding& f) {
        return std::tie(f.place.file, f.place.number, f.kind);
    };
    const auto before = [&](int index, const check::Finding& f) {
        return order(m_findings[std::size_t(index)]) < order(f);
    };
    const auto rowOf = [&](const check::Finding& f) {
        const EntryKey key(f);
        for (auto it = std::lower_bound(m_shown.cbegin(), m_shown.cend(), f, before);
             it != m_shown.cend() && order(m_findings[std::size_t(*it)]) == order(f); ++it) {
            if (EntryKey(m_findings[std::size_t(*it)]) == key)
                return int(it - m_shown.cbegin());
        }
        return -1;
    };
    int row = -1;
    for (std::size_t i = 0; row < 0 && candidates(i); ++i)
        row = rowOf(*candidates(i));
    if (row < 0)
        row = int(m_shown.size()) - 1; // every later one went too
    // The entry at the height the selected one had, as far as the list scrolls.
    lstFindings->doItemsLayout();
    scroll->setValue(top);
    const QModelIndex index = m_model->index(row);
    scroll->setValue(scroll->value() + lstFindings->visualRect(index).top() - height);
    lstFindings->setCurrentIndex(index);
}

void CheckWindow::chooseRow(int row)
{
    if (row < 0 || row >= int(m_shown.size()))
        return;
    const check::Finding& finding = shownFinding(row);
    if (finding.place.file > 0) {
        chooseElsewhere(finding);
        return;
    }
    if (finding.place.number > 0)
        m_host.chooseQuestion(finding.place.number);
}

} // namespace qb::ui
