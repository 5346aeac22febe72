#include "ui/dialogs/FindWindow.h"

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/EntryListModel.h"
#include "ui/dialogs/Placement.h"
#include "ui/dialogs/SideCommands.h"

#include "check/FoldedQuestions.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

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

} // namespace

FindWindow::FindWindow(DialogHost& host)
    : QDialog(host.ownerWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host)
{
    setObjectName(u"FindWindow"_s);
    setWindowTitle(u"Поиск"_s);
    setModal(false);
    if (QWidget* owner = host.ownerWindow())
        setWindowIcon(owner->windowIcon());

    txtFind = new QLineEdit(this);
    txtFind->setObjectName(u"txtFind"_s);
    txtFind->setAccessibleName(u"Искать"_s);
    txtFind->setToolTip(u"Текст, который ищется в вопросах и ответах"_s);
    txtFind->setClearButtonEnabled(true);

    chkExact = new QCheckBox(u"Точное совпадение"_s, this);
    chkExact->setObjectName(u"chkExact"_s);
    chkExact->setToolTip(u"Искать буква в букву: регистр, «ё», пробелы и знаки препинания "
                         u"учитываются"_s);

    m_model = new EntryListModel(this);
    lstFound = new QListView(this);
    lstFound->setObjectName(u"lstFound"_s);
    lstFound->setAccessibleName(u"Найденные вопросы"_s);
    lstFound->setToolTip(u"Вопросы, в тексте или ответах которых есть искомое"_s);
    lstFound->setModel(m_model);
    lstFound->setUniformItemSizes(true);
    // One line an entry, cut at the window's edge: long texts do not widen the list.
    lstFound->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFound->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFound->setMinimumSize(440, 260);

    lblCount = new QLabel(this);
    lblCount->setObjectName(u"lblCount"_s);
    lblCount->setToolTip(u"Сколько вопросов найдено"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtFind);
    layout->addWidget(chkExact);
    layout->addWidget(lstFound, 1);
    layout->addWidget(lblCount);

    connect(txtFind, &QLineEdit::textChanged, this, &FindWindow::search);
    connect(chkExact, &QCheckBox::toggled, this, &FindWindow::search);
    // Enter in the text box chooses the entry the list points at, or its first.
    connect(txtFind, &QLineEdit::returnPressed, this, [this] {
        const QModelIndex current = lstFound->currentIndex();
        chooseRow(current.isValid() ? current.row() : 0);
    });
    connect(lstFound, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    for (const auto& [keys, forward] : {std::pair{QKeySequence(Qt::Key_F3), true},
                                        std::pair{QKeySequence(Qt::SHIFT | Qt::Key_F3), false}}) {
        auto* shortcut = new QShortcut(keys, this);
        const bool ahead = forward;
        connect(shortcut, &QShortcut::activated, this, [this, ahead] { step(ahead); });
    }

    // F3 and Shift+F3 are the window's own, above.
    m_commands = new SideCommands(this, host, lstFound,
                                  [this](int row) { return m_found[std::size_t(row)]; },
                                  {HostCommand::Edit, HostCommand::Delete, HostCommand::Undo,
                                   HostCommand::Redo, HostCommand::Find, HostCommand::Check});

    BaseWatch& watch = host.baseWatch();
    connect(&watch, &BaseWatch::changed, this, &FindWindow::searchAgain);
    connect(&watch, &BaseWatch::closed, this, &FindWindow::searchAgain);

    showFound();
    txtFind->setFocus(Qt::OtherFocusReason);
    placeBesideOwner(this);
}

FindWindow::~FindWindow() = default;

void FindWindow::search()
{
    m_againQueued = false;
    BaseWatch& watch = m_host.baseWatch();
    const bool exact = chkExact->isChecked();
    const QString typed = txtFind->text();
    const QString needle = exact ? typed : check::foldNeedle(typed);
    const check::FoldedQuestions& folded = watch.folded();
    const int generation = watch.generation();

    std::vector<int> found;
    if (!needle.isEmpty() && watch.baseOpen()) {
        // A longer needle of the same kind over the same base only narrows what
        // was found: the list shrinks as the user types, at the cost of its size.
        const bool narrow = generation == m_generation && exact == m_exact && !m_needle.isEmpty() &&
                            needle.contains(m_needle);
        const std::vector<int>& candidates = narrow ? m_found : folded.numbers();
        found.reserve(candidates.size());
        for (int n : candidates) {
            if (folded.contains(n, needle, !exact))
                found.push_back(n);
        }
    }
    m_found = std::move(found);
    m_needle = needle;
    m_exact = exact;
    m_generation = generation;
    showFound();
}

void FindWindow::searchAgain()
{
    // A change often comes with others (a list refill after a store): one
    // search after them all.
    // Closed, the window looks again when it is opened. Saves and list
    // refills tell of changes too: only a base that did change is searched
    // again, so the list keeps its place otherwise.
    if (m_againQueued || !isVisible())
        return;
    m_againQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_againQueued && baseMoved())
            search();
        m_againQueued = false;
    });
}

bool FindWindow::baseMoved()
{
    // A search over another generation never narrows what it found.
    return m_host.baseWatch().generation() != m_generation;
}

void FindWindow::showFound()
{
    const check::FoldedQuestions& folded = m_host.baseWatch().lastFolded();
    m_model->reset(int(m_found.size()), [this, &folded](int row) -> QString {
        const int n = m_found[std::size_t(row)];
        return u'№' + QString::number(n) + u"  "_s + oneLine(folded.text(n, 0));
    });
    lblCount->setText(u"Найдено: "_s + QString::number(m_found.size()));
}

void FindWindow::chooseRow(int row)
{
    if (row < 0 || row >= int(m_found.size()))
        return;
    lstFound->setCurrentIndex(m_model->index(row));
    m_host.chooseQuestion(m_found[std::size_t(row)]);
}

bool FindWindow::step(bool forward)
{
    if (baseMoved())
        search();
    if (m_found.empty())
        return false;
    const int shown = m_host.shownQuestion();
    int row;
    if (forward) {
        const auto it = std::upper_bound(m_found.begin(), m_found.end(), shown);
        row = it == m_found.end() ? 0 : int(it - m_found.begin());
    } else {
        const auto it = std::lower_bound(m_found.begin(), m_found.end(), shown);
        row = it == m_found.begin() ? int(m_found.size()) - 1 : int(it - m_found.begin()) - 1;
    }
    chooseRow(row);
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

void FindWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (baseMoved())
        search();
}

void FindWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter chooses (in the text box and the list) and never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace qb::ui
