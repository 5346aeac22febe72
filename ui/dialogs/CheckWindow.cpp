#include "ui/dialogs/CheckWindow.h"

#include "ui/dialogs/BaseWatch.h"
#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/DialogHost.h"
#include "ui/dialogs/EntryListModel.h"
#include "ui/dialogs/Placement.h"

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

CheckWindow::CheckWindow(DialogHost& host)
    : QDialog(host.ownerWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_host(host)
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
                            u"длины, которые файл не сохранит"_s);
    lstFindings->setModel(m_model);
    lstFindings->setUniformItemSizes(true);
    // One line an entry, cut at the window's edge: long texts do not widen the list.
    lstFindings->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstFindings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstFindings->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFindings->setMinimumSize(480, 280);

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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lstFindings, 1);
    layout->addLayout(bottom);

    connect(cmdRefresh, &QPushButton::clicked, this, &CheckWindow::runChecks);
    connect(lstFindings, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { chooseRow(index.row()); });
    BaseWatch& watch = host.baseWatch();
    connect(&watch, &BaseWatch::changed, this, &CheckWindow::baseChanged);
    connect(&watch, &BaseWatch::closed, this, [this] { showFindings({}); });

    runChecks();
    placeBesideOwner(this);
}

CheckWindow::~CheckWindow() = default;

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
    m_queued = false;
    BaseWatch& watch = m_host.baseWatch();
    if (!watch.baseOpen()) {
        showFindings({});
        return;
    }
    const BusyWindow busy(this);
    m_generation = watch.generation();
    check::BaseChecker checker;
    checker.check(m_host.store());
    showFindings(checker.finish());
}

void CheckWindow::baseChanged()
{
    // Saves and list refills tell of changes too: the checks run again only
    // when the questions or the information did change, once for a burst.
    // Closed, the window checks again when it is opened.
    if (m_queued || !isVisible())
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_queued && m_host.baseWatch().generation() != m_generation)
            runChecks();
        m_queued = false;
    });
}

void CheckWindow::showFindings(std::vector<check::Finding> findings)
{
    m_findings = std::move(findings);
    m_model->reset(int(m_findings.size()),
                   [this](int row) { return entryText(m_findings[std::size_t(row)]); });
    lblCount->setText(u"Замечаний: "_s + QString::number(m_findings.size()));
}

void CheckWindow::chooseRow(int row)
{
    if (row < 0 || row >= int(m_findings.size()))
        return;
    const int n = m_findings[std::size_t(row)].place.number;
    if (n > 0)
        m_host.chooseQuestion(n);
}

void CheckWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the list (it chooses) and never closes the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

} // namespace qb::ui
