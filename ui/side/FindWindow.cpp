#include "ui/side/FindWindow.h"

#include "ui/dialogs/MessageBox.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/EntryListModel.h"
#include "ui/side/SideCommands.h"
#include "ui/side/SideHost.h"

#include "base/Parallel.h"
#include "check/BaseCheck.h"
#include "check/FoldedQuestions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

// A list row shows one line; the start of a long text is enough for it.
constexpr int ShownLength = 300;

QString oneLine(const QString& text)
{
    QString line = text.left(ShownLength);
    for (QChar& c : line) {
        if (c == u'\n' || c == u'\r' || c == u'\t')
            c = u' ';
    }
    return line;
}

// The replacements by `with` in the `found` questions that change something;
// `count` adds up their places. Stops early once `cancelled` is set.
std::vector<check::Replacement> replacedAll(const check::TextSearch& search,
                                            const check::FoldedQuestions& folded,
                                            const std::vector<int>& found, const QString& with,
                                            int& count,
                                            const std::atomic<bool>* cancelled = nullptr)
{
    std::vector<check::Replacement> replacements;
    replacements.reserve(found.size());
    for (int n : found) {
        if (cancelled && *cancelled)
            break;
        check::Replacement r = search.replaced(folded, n, with);
        if (r.count == 0)
            continue;
        count += r.count;
        replacements.push_back(std::move(r));
    }
    return replacements;
}

} // namespace

// "Заменить все"'s replacements made ahead, and what they were made for.
struct FindWindow::Prepared
{
    int generation = -1;
    QString typed;
    check::SearchOptions options;
    QString with;
    std::vector<int> found;
    std::vector<check::Replacement> replacements;
    int count = 0;
    check::FoldedQuestions::Part folded; // the replaced questions folded
    std::atomic<bool> cancelled{false};
};

FindWindow::FindWindow(SideHost& host) : SideWindow(host, u"FindWindow"_s, u"Поиск"_s)
{
    buildControls();

    connect(txtFind, &QLineEdit::textChanged, this, &FindWindow::search);
    for (QCheckBox* box : {chkExact, chkWholeWord, chkAllBases})
        connect(box, &QCheckBox::toggled, this, &FindWindow::search);
    connect(cmbWhere, &QComboBox::currentIndexChanged, this, &FindWindow::search);
    // Enter in the text box chooses the entry the list points at, or its first.
    connect(txtFind, &QLineEdit::returnPressed, this, [this] {
        const QModelIndex current = lstFound->currentIndex();
        chooseRow(current.isValid() ? current.row() : 0);
    });
    connect(txtReplace, &QLineEdit::returnPressed, this, &FindWindow::replaceOne);
    connect(lstFound, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    connect(cmdReplace, &QPushButton::clicked, this, &FindWindow::replaceOne);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &FindWindow::replaceAll);
    // Replacements are prepared once typing stops, not at every key.
    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    m_settle->setInterval(150);
    connect(m_settle, &QTimer::timeout, this, &FindWindow::startPreparation);
    m_preparation = new BackgroundJob(this);
    connect(m_preparation, &BackgroundJob::ended, this, [this] {
        if (m_pending && !m_preparation->failure() && !m_pending->cancelled)
            m_prepared = std::move(m_pending);
        m_pending.reset();
    });
    connect(txtReplace, &QLineEdit::textChanged, this, &FindWindow::prepareReplacements);
    for (const auto& [keys, forward] : {std::pair{QKeySequence(Qt::Key_F3), true},
                                        std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F3), false}}) {
        auto* shortcut = new QShortcut(keys, this);
        const bool ahead = forward;
        connect(shortcut, &QShortcut::activated, this, [this, ahead] { step(ahead); });
    }
    // Ctrl+H here too brings the replace box, with the keyboard in it.
    auto* replace = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_H), this);
    connect(replace, &QShortcut::activated, this, [this] {
        showReplace(true);
        txtReplace->setFocus(Qt::ShortcutFocusReason);
        txtReplace->selectAll();
    });
    // F3 and Shift+F3 are the window's own, above. An entry of another base
    // has no question here.
    m_commands = new SideCommands(
        this, host, lstFound,
        [this](int row) { return row < int(found().size()) ? found()[std::size_t(row)] : -1; },
        {HostCommand::Edit, HostCommand::Delete, HostCommand::Undo, HostCommand::Redo,
         HostCommand::Find, HostCommand::Check});

    BaseWatch& watch = host.baseWatch();
    connect(&watch, &BaseWatch::changed, this, &FindWindow::followBase);
    connect(&watch, &BaseWatch::closed, this, &FindWindow::followBase);
    // A base of the folder read again: its entries follow.
    connect(&watch.collection(), &check::Collection::changed, this, [this] {
        if (chkAllBases->isChecked() && isVisible()) {
            searchElsewhere();
            showFound();
        }
    });

    showFound();
    txtFind->setFocus(Qt::OtherFocusReason);
    placeBeside();
}

FindWindow::~FindWindow()
{
    if (m_pending)
        m_pending->cancelled = true;
    m_preparation->wait();
}

void FindWindow::buildControls()
{
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(u"txtFind"_s);
    txtFind->setAccessibleName(u"Искать"_s);
    txtFind->setToolTip(u"Текст, который ищется в вопросах и ответах; несколько слов — в "
                        u"любом порядке"_s);
    txtFind->setClearButtonEnabled(true);

    txtReplace = new QLineEdit(this);
    txtReplace->setObjectName(u"txtReplace"_s);
    txtReplace->setAccessibleName(u"Заменить на"_s);
    txtReplace->setToolTip(u"Текст, который встанет на место найденного"_s);
    txtReplace->setClearButtonEnabled(true);

    chkExact = new QCheckBox(u"Точное совпадение"_s, this);
    chkExact->setObjectName(u"chkExact"_s);
    chkExact->setToolTip(u"Искать буква в букву: регистр, «ё», пробелы и знаки препинания "
                         u"учитываются"_s);
    chkWholeWord = new QCheckBox(u"Слово целиком"_s, this);
    chkWholeWord->setObjectName(u"chkWholeWord"_s);
    chkWholeWord->setToolTip(u"Находить только целые слова: «Рим», но не «Римский»"_s);
    chkAllBases = new QCheckBox(u"Во всех базах &папки"_s, this);
    chkAllBases->setObjectName(u"chkAllBases"_s);
    chkAllBases->setToolTip(u"Искать также в других базах папки открытой базы; они в списке "
                            u"после вопросов открытой базы"_s);

    cmbWhere = new QComboBox(this);
    cmbWhere->setObjectName(u"cmbWhere"_s);
    cmbWhere->setAccessibleName(u"Где искать"_s);
    cmbWhere->setToolTip(u"Искать в тексте вопроса, в ответах или везде"_s);
    cmbWhere->addItems({u"в вопросах и ответах"_s, u"в вопросах"_s, u"в ответах"_s});
    auto* whereLabel = new QLabel(u"&Где искать:"_s, this);
    whereLabel->setBuddy(cmbWhere);

    cmdReplace = new QPushButton(u"&Заменить"_s, this);
    cmdReplace->setObjectName(u"cmdReplace"_s);
    cmdReplace->setToolTip(u"Заменить найденное в выбранном вопросе и перейти к следующему"_s);
    cmdReplace->setAutoDefault(false);
    cmdReplaceAll = new QPushButton(u"Заменить &все"_s, this);
    cmdReplaceAll->setObjectName(u"cmdReplaceAll"_s);
    cmdReplaceAll->setToolTip(u"Заменить найденное во всех найденных вопросах; отменяется "
                              u"одним шагом"_s);
    cmdReplaceAll->setAutoDefault(false);

    // A screen reader names each box's clear button after its box.
    for (QLineEdit* box : {txtFind, txtReplace}) {
        for (QToolButton* clear : box->findChildren<QToolButton*>())
            clear->setAccessibleName(u"Очистить поле «"_s + box->accessibleName() + u'»');
    }

    m_model = new EntryListModel(this);
    lstFound = new EntryListView(QSize(440, 260), this);
    lstFound->setObjectName(u"lstFound"_s);
    lstFound->setAccessibleName(u"Найденные вопросы"_s);
    lstFound->setToolTip(u"Вопросы, в тексте или ответах которых есть искомое"_s);
    lstFound->setModel(m_model);

    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    lblCount->setToolTip(u"Сколько вопросов найдено"_s);

    // Narrow enough to stand beside the main window: one control or two a row.
    auto* layout = new QVBoxLayout(this);
    m_boxes = new QFormLayout;
    m_boxes->addRow(u"&Искать:"_s, txtFind);
    m_boxes->addRow(u"За&менить на:"_s, txtReplace);
    m_boxes->addRow(whereLabel, cmbWhere);
    layout->addLayout(m_boxes);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkExact);
    checks->addWidget(chkWholeWord);
    checks->addStretch(1);
    layout->addLayout(checks);
    // A row of its own: the window stays narrow enough to stand beside the main one.
    layout->addWidget(chkAllBases);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdReplace);
    buttons->addWidget(cmdReplaceAll);
    layout->addLayout(buttons);
    layout->addWidget(lstFound, 1);
    layout->addWidget(lblCount);

    m_replaceShown = true;
    showReplace(false);
}

void FindWindow::showReplace(bool shown)
{
    if (shown == m_replaceShown)
        return;
    m_replaceShown = shown;
    m_boxes->setRowVisible(txtReplace, shown);
    cmdReplace->setVisible(shown);
    cmdReplaceAll->setVisible(shown);
    // Replacing, several words are one text: what is found is what is replaced.
    search();
}

check::SearchOptions FindWindow::options() const
{
    check::SearchOptions o;
    o.exact = chkExact->isChecked();
    o.wholeWord = chkWholeWord->isChecked();
    o.anyOrder = !m_replaceShown;
    o.where = cmbWhere->currentIndex() == 1   ? check::SearchFields::Questions
              : cmbWhere->currentIndex() == 2 ? check::SearchFields::Answers
                                              : check::SearchFields::All;
    return o;
}

void FindWindow::search()
{
    caughtUp();
    m_note.clear();
    m_chosen = 0;
    BaseWatch& watch = m_host.baseWatch();
    m_search.setNeedle(txtFind->text(), options());
    // A needle that grew looks among what the last one found elsewhere.
    const bool narrows = m_search.narrowsSearched();
    if (watch.baseOpen())
        m_search.search(watch.folded(), watch.generation());
    else
        m_search.clear(watch.generation());
    searchElsewhere(narrows);
    showFound();
}

void FindWindow::searchElsewhere(bool narrows)
{
    const BaseWatch& watch = m_host.baseWatch();
    const check::Collection& collection = m_host.baseWatch().collection();
    if (!chkAllBases->isChecked() || !watch.baseOpen() || m_search.isEmpty()) {
        m_elsewhere = {};
        m_elsewhereGeneration = 0;
    } else if (narrows && m_elsewhereGeneration == collection.generation()) {
        m_elsewhere = check::findAmong(m_search, m_elsewhere.candidates);
    } else {
        m_elsewhere = check::findInCollection(m_search, collection);
        m_elsewhereGeneration = collection.generation();
    }
}

void FindWindow::catchUp()
{
    caughtUp();
    m_note.clear();
    m_chosen = 0;
    BaseWatch& watch = m_host.baseWatch();
    const QModelIndex current = lstFound->currentIndex();
    const int kept = current.isValid() && current.row() < int(found().size())
                         ? found()[std::size_t(current.row())]
                         : 0;
    const int fromTop = current.isValid() ? current.row() - lstFound->indexAt({0, 0}).row() : 0;
    std::vector<int> changed;
    if (!watch.baseOpen())
        m_search.clear(watch.generation());
    else if (watch.changedSince(m_search.generation(), changed))
        m_search.searchChanged(watch.folded(), watch.generation(), changed);
    else
        m_search.search(watch.folded(), watch.generation());
    // Another base opened: the one before is one of the folder's now.
    searchElsewhere();
    showFound();
    const int row = kept ? m_search.rowNear(kept) : -1;
    if (row < 0)
        return;
    lstFound->setCurrentIndex(m_model->index(row));
    lstFound->scrollTo(m_model->index(qMax(0, row - fromTop)), QAbstractItemView::PositionAtTop);
}

bool FindWindow::baseMoved()
{
    // A search over another generation never narrows what it found.
    return m_host.baseWatch().generation() != m_search.generation();
}

void FindWindow::showFound()
{
    m_model->reset(int(found().size() + m_elsewhere.found.size()),
                   [this](int row) { return entryText(row); });
    showCount();
    prepareReplacements();
}

QString FindWindow::entryText(int row) const
{
    if (row >= int(found().size())) {
        const check::CollectionHit& hit = m_elsewhere.found[std::size_t(row) - found().size()];
        return hit.base->name + u" №"_s + QString::number(hit.question->number) + u"  "_s +
               oneLine(hit.question->raw[0]);
    }
    // The question's text, or the answer that holds the match when the text does not.
    const check::FoldedQuestions& folded = m_host.baseWatch().lastFolded();
    const int n = found()[std::size_t(row)];
    const check::TextSpan span = m_search.firstMatch(folded, n);
    const int field = span.valid() ? span.field : 0;
    QString text = u'№' + QString::number(n) + u"  "_s;
    if (field > 0)
        text += check::fieldName(field) + u": "_s;
    return text + oneLine(folded.text(n, field));
}

void FindWindow::showCount()
{
    QString text = u"Найдено: "_s + QString::number(found().size());
    if (chkAllBases->isChecked())
        text += u"; в других базах: "_s + QString::number(m_elsewhere.found.size());
    if (!m_note.isEmpty())
        text += u". "_s + m_note;
    lblCount->setText(text);
}

void FindWindow::chooseRow(int row)
{
    if (row >= int(found().size()) && row < int(found().size() + m_elsewhere.found.size())) {
        lstFound->setCurrentIndex(m_model->index(row));
        chooseElsewhere(m_elsewhere.found[std::size_t(row) - found().size()]);
        return;
    }
    if (row < 0 || row >= int(found().size()))
        return;
    const int n = found()[std::size_t(row)];
    choose(row, m_search.firstMatch(m_host.baseWatch().lastFolded(), n));
}

void FindWindow::choose(int row, const check::TextSpan& span)
{
    const int n = found()[std::size_t(row)];
    lstFound->setCurrentIndex(m_model->index(row));
    m_host.chooseQuestion(n);
    m_chosen = 0;
    if (m_host.shownQuestion() != n || !span.valid())
        return;
    m_host.selectShownText(span.field, span.start, span.length);
    m_chosen = n;
    m_chosenSpan = span;
}

void FindWindow::chooseElsewhere(const check::CollectionHit& hit)
{
    // Held here: the list is redone once the base is open.
    const check::CollectionHit chosen = hit;
    const int n = chosen.question->number;
    if (!openElsewhere(chosen.base->name, chosen.base->path, n))
        return;
    if (baseMoved())
        catchUp();
    const int row = m_search.rowOf(n);
    if (row >= 0)
        chooseRow(row);
}

bool FindWindow::step(bool forward)
{
    if (baseMoved())
        catchUp();
    const int shown = m_host.shownQuestion();
    const check::TextSearch::Step next = forward ? m_search.next(shown) : m_search.previous(shown);
    if (next.row < 0)
        return false;
    m_note = !next.wrapped ? QString()
             : forward     ? u"Поиск продолжен с начала"_s
                           : u"Поиск продолжен с конца"_s;
    chooseRow(next.row);
    showCount();
    return true;
}

bool FindWindow::findNext()
{
    return step(true);
}

bool FindWindow::findPrevious()
{
    return step(false);
}

bool FindWindow::store(const std::vector<check::Replacement>& replacements, const QString& caption)
{
    const check::TextSearch::Unsaved refused =
        check::TextSearch::unsaved(m_host.baseWatch().folded(), replacements, txtReplace->text());
    if (refused.count > 0) {
        showMessage(this,
                    u"Ничего не заменено: с этой заменой файл не сохранит как есть вопросов: "_s +
                        QString::number(refused.count) + u". Первый — №"_s +
                        QString::number(refused.first) + u": "_s + refused.finding + u'.',
                    Buttons::Ok, Icon::Critical);
        return false;
    }
    if (!m_host.storeReplacements(replacements, caption))
        return false;
    if (baseMoved())
        catchUp();
    return true;
}

bool FindWindow::replaceable()
{
    if (baseMoved())
        catchUp();
    return m_search.replaceable() && !found().empty();
}

void FindWindow::replaceOne()
{
    if (!replaceable())
        return;
    const QModelIndex current = lstFound->currentIndex();
    // Only the open base's entries are replaced in.
    const int n = current.isValid() && current.row() < int(found().size())
                      ? found()[std::size_t(current.row())]
                      : 0;
    // First the match to be replaced is shown (from the question the main
    // window shows); the next press replaces it.
    if (!n || m_chosen != n || m_host.shownQuestion() != n) {
        const int shown = m_host.shownQuestion();
        if (n)
            chooseRow(current.row());
        else if (m_search.rowOf(shown) >= 0)
            chooseRow(m_search.rowOf(shown));
        else
            step(true);
        return;
    }
    const check::TextSpan span = m_chosenSpan;
    const QString with = txtReplace->text();
    const check::Replacement replacement =
        m_search.replaced(m_host.baseWatch().folded(), n, with, &span);
    if (replacement.count == 0) {
        chooseRow(current.row()); // the text changed under the match
        return;
    }
    if (!store({replacement}, u"замена в вопросе №"_s + QString::number(n)))
        return;
    // The next match after the replaced text: in the same question, or the next one.
    const int row = m_search.rowOf(n);
    if (row >= 0) {
        const qsizetype end = span.start + with.size();
        for (const check::TextSpan& s : m_search.matches(m_host.baseWatch().lastFolded(), n)) {
            if (s.field > span.field || (s.field == span.field && s.start >= end)) {
                choose(row, s);
                return;
            }
        }
    }
    if (!found().empty())
        step(true);
}

bool FindWindow::preparing() const
{
    return m_settle->isActive() || m_preparation->running();
}

void FindWindow::prepareReplacements()
{
    if (m_pending)
        m_pending->cancelled = true;
    m_prepared.reset();
    if (m_replaceShown)
        m_settle->start();
}

void FindWindow::startPreparation()
{
    BaseWatch& watch = m_host.baseWatch();
    if (!m_replaceShown || !m_search.replaceable() || found().empty() || !watch.baseOpen() ||
        m_search.generation() != watch.generation())
        return;
    auto prepared = std::make_shared<Prepared>();
    prepared->generation = m_search.generation();
    prepared->typed = m_search.typed();
    prepared->options = m_search.options();
    prepared->with = txtReplace->text();
    prepared->found = found();
    // The work gets its own copy of the found questions: the window's copy
    // follows the base meanwhile.
    auto part = std::make_shared<check::FoldedQuestions::Part>(watch.folded().part(found()));
    m_pending = prepared;
    m_preparation->start([prepared, part, search = m_search] {
        check::FoldedQuestions folded(std::move(*part));
        prepared->replacements = replacedAll(search, folded, prepared->found, prepared->with,
                                             prepared->count, &prepared->cancelled);
        std::vector<int> numbers;
        numbers.reserve(prepared->replacements.size());
        for (const check::Replacement& r : prepared->replacements) {
            if (prepared->cancelled)
                return;
            folded.refold(r.number, r.fields, r.changed);
            numbers.push_back(r.number);
        }
        prepared->folded = folded.part(numbers);
    });
}

bool FindWindow::takePrepared(const QString& with, std::vector<check::Replacement>& out, int& count,
                              check::FoldedQuestions::Part& folded)
{
    const std::shared_ptr<Prepared> prepared = std::move(m_prepared);
    if (!prepared || prepared->generation != m_search.generation() ||
        prepared->generation != m_host.baseWatch().generation() ||
        prepared->typed != m_search.typed() || !(prepared->options == m_search.options()) ||
        prepared->with != with || prepared->found != found())
        return false;
    out = std::move(prepared->replacements);
    count = prepared->count;
    folded = std::move(prepared->folded);
    return true;
}

void FindWindow::replaceAll()
{
    if (!replaceable())
        return;
    const QString with = txtReplace->text();
    std::vector<check::Replacement> replacements;
    int count = 0;
    check::FoldedQuestions::Part refolded;
    m_tookPrepared = takePrepared(with, replacements, count, refolded);
    if (m_tookPrepared) {
        // Whether the store takes them is known after; the copy takes a slot
        // only where the store then holds its very texts.
        m_host.baseWatch().offerFolded(std::move(refolded));
    } else {
        replacements = replacedAll(m_search, m_host.baseWatch().folded(), found(), with, count);
    }
    if (replacements.empty() || !store(replacements, u"замена ("_s + QString::number(count) + u')'))
        return;
    m_note = u"Заменено: "_s + QString::number(count);
    showCount();
}

void FindWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (baseMoved())
        catchUp();
}

} // namespace qb::ui
