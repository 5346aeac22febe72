#include "Form1.h"

#include "BaseGuard.h"
#include "BaseHistory.h"
#include "SaveQuestion.h"
#include "ui/dialogs/BusyWindow.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/dialogs/Placement.h"
#include "ui/main/BaseDrop.h"
#include "ui/main/RecentMenu.h"
#include "ui/side/BaseWatch.h"
#include "ui/side/CheckWindow.h"
#include "ui/side/FindWindow.h"

#include "base/SizeText.h"
#include "settings/SettingsKeys.h"
#include "settings/SettingsStore.h"
#include "widgets/Marquee.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace qb::ui {

void tellWhenFree(QWidget* window, const QString& message)
{
    if (messageOpen()) {
        QTimer::singleShot(50, window, [window, message] { tellWhenFree(window, message); });
        return;
    }
    QWidget* over = QApplication::activeModalWidget();
    showMessage(over ? over : window, message, Buttons::Ok, Icon::Critical);
}

Form1::Form1(QuestionStore& store, SettingsStore& settings, Clock& clock, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_settings(settings),
      m_baseWatch(std::make_unique<BaseWatch>(store)), m_autosave(settings, clock), m_codec(*this),
      m_file(store, *this, m_codec, *this, this)
{
    setObjectName(u"Form1"_s);
    setWindowTitle(u"Редактор вопросов игры \"Тривикон !\""_s);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    m_history = new BaseHistory(*this, this);
    connect(m_history, &BaseHistory::questionsRestored, this, [this](qint16 number) {
        NumSelQuest = number;
        ReloadCombo();
    });
    connect(m_history, &BaseHistory::informationRestored, this, [this] {
        showInformationRows();
        m_baseWatch->tellChanged(std::vector<int>{});
    });
    connect(m_history, &BaseHistory::textsRestored, this, &Form1::showTextsChanged);
    m_guard = std::make_unique<BaseGuard>(*this);
    buildControls();
    buildMenus();
    connectCommands();
    // A base file dropped on the window opens as a recent-file entry does.
    auto* drop = new BaseDrop(
        this, {txtQuestion, txtVersion[0], txtVersion[1], txtVersion[2], txtVersion[3]},
        [this] { return m_saving; });
    connect(drop, &BaseDrop::dropped, this, [this](const QString& path) {
        if (m_saving || !askToSaveChanges(*this))
            return;
        openFile(path);
    });
    // Fixed size, measured after the style has polished every control (polish
    // may change fonts and margins).
    ensurePolished();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setFixedSize(sizeHint());

    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    Timer1->start();

    // The store tells its first failure once; the values live on in memory.
    m_settings.setFailureHandler([this](const QString& message) { tellWhenFree(this, message); });
}

Form1::~Form1()
{
    // An orderly end is no crash: the copy of unsaved work goes.
    m_guard.reset();
    m_settings.setFailureHandler({});
    // They read the base watch, which goes before the window's children.
    delete m_findWindow;
    delete m_checkWindow;
}

void Form1::startUp(const QString& file)
{
    m_recent->reload();
    placeOnScreen();

    // Work an editor left unsaved comes first: a restored base stays open.
    if (!offerRecovery()) {
        if (!file.isEmpty())
            openFile(file);
        else if (keys::flag(m_settings, keys::LoadLastFile) && m_recent->entry(1)->isVisible())
            mnuFileFile_Click(1);
    }
    followBase();

    m_autosave.start();
    for (Marquee* m : {Marquee1, Marquee2, Marquee3, Marquee4, Marquee5})
        m->setMarqueeEnabled(true);
    BaseType = 0;
}

void Form1::placeOnScreen()
{
    const bool restore = keys::flag(m_settings, keys::SavePosition);
    const bool centre = keys::flag(m_settings, keys::Centered);
    if (!restore && !centre)
        return; // the place the window system gives
    const int storedX = restore ? keys::windowEdge(m_settings, keys::PositionX) : 0;
    const int storedY = restore ? keys::windowEdge(m_settings, keys::PositionY) : 0;

    // pos() and move() address the frame, and so does the close that stores the
    // position; the frame's size is only known once the window system has
    // reported it, so the place is worked out again then.
    placeFrame(this, [this, centre, storedX, storedY](const QSize& frame) {
        const QScreen* s = screen();
        if (!s)
            return pos();
        const QRect desk = s->geometry();
        if (centre)
            return QPoint(desk.x() + (desk.width() - frame.width()) / 2,
                          desk.y() + (desk.height() - frame.height()) / 2);
        // The whole title bar on a screen, whatever was stored.
        return keepOnScreen(QPoint(storedX, storedY), frame, screenAreas());
    });
}

void Form1::LoadBase()
{
    m_lastLoad = m_file.LoadBase();
    m_guard->loaded(BaseName, m_autosave.held());
}

void Form1::BaseInfo()
{
    // After an open, a save or a stored information record.
    tellBaseChanged();
    Marquee1->setCaption(u' ' + BaseNF + u' ');
    Marquee3->setCaption(u' ' + m_store.QuestText[0] + u' ');
    showInformationRows();

    if (BaseName == u"New"_s) {
        Marquee2->setCaption(u" 0 Байт "_s);
    } else {
        const QFileInfo file(BaseName);
        if (BaseName.isEmpty() || !file.exists() || !file.isFile()) {
            m_InfoOk = false;
            report(Failure::fromNumber(BaseName.isEmpty() ? FailNo::BadFileName
                                                          : FailNo::FileNotFound));
            return;
        }
        BaseSize = file.size();
        Marquee2->setCaption(u' ' + SizeText(BaseSize) + u' ');
    }
    m_InfoOk = true;
}

void Form1::showInformationRows()
{
    Marquee4->setCaption(u' ' + m_store.BaseInformation[Author] + u' ');
    Marquee5->setCaption(u' ' + m_store.BaseInformation[Description] + u' ');
}

void Form1::DelInfo()
{
    // Every load runs this; an empty display is left alone rather than
    // repainted, which the count tool's pass would do once a file.
    for (QTextEdit* t : {txtQuestion, txtVersion[0], txtVersion[1], txtVersion[2], txtVersion[3]}) {
        if (!t->document()->isEmpty())
            t->clear();
    }
    m_store.clearInformation();
    Marquee4->setCaption(QString());
    Marquee5->setCaption(QString());
}

void Form1::TestSave()
{
    // Every change to the base ends here: an autosave that could not write the
    // base as it was may try the new one. A dialog's change goes into the
    // history before it is saved.
    m_history->recordExpected();
    m_autosave.changed();
    recoveryChanged();
    if (m_autosave.savesEveryChange() && EditBase)
        automaticSave();
}

void Form1::openDialog(Dialog which)
{
    // While the browse dialog or the count tool is open, BaseName and the store
    // describe the file under the cursor, not the base being edited.
    const bool hold = which == Dialog::Browse || which == Dialog::Count;
    const bool held = m_autosave.held();
    m_autosave.setHeld(held || hold);
    // A dialog opened inside a save waits for the user: the normal pointer.
    const NormalPointer pointer;
    auto outerChange = m_history->expect(which);
    showDialog(which, *this);
    m_history->endExpect(std::move(outerChange));
    m_autosave.setHeld(held);
}

void Form1::report(const Failure& failure)
{
    showMessage(this, failure.text(), Buttons::Ok, Icon::Critical);
}

void Form1::Timer1_Timer()
{
    enableCommands();
    followBase();

    // No automatic save behind an open message box: it would answer a question
    // ("Сохранить изменения ?") before the user does, or put its own failure
    // over it.
    if (m_autosave.due(EditBase, messageOpen())) {
        automaticSave();
        m_autosave.saved();
    }
}

void Form1::enableCommands()
{
    mnuDataBaseSave->setEnabled(EditBase);

    const bool open = !BaseName.isEmpty();
    for (QAction* a : {mnuDataBaseClose, mnuDataBaseSaveAs, mnuDataBaseInformation, mnuQuestNew})
        a->setEnabled(open);
    cmdInfo->setEnabled(open);
    cmdNewQuest->setEnabled(open);
    for (QAction* a : {mnuEditFind, mnuEditFindNext, mnuEditFindPrevious, mnuEditReplace,
                       mnuEditCheck, mnuEditPasteQuestion})
        a->setEnabled(open);

    const bool selected = Combo1->count() > 0 && Combo1->currentIndex() >= 0;
    cmdEditQuest->setEnabled(selected);
    mnuQuestEdit->setEnabled(selected);
    mnuEditCopyQuestion->setEnabled(selected);
    cmdDelQuest->setEnabled(selected);
    mnuQuestDel->setEnabled(selected);

    const bool listed = Combo1->count() > 0;
    cmdDelAllQuest->setEnabled(listed);
    mnuQuestDelAll->setEnabled(listed);
    Combo1->setEnabled(listed);

    // The menu itself, not only its title: a menu disabled explicitly stays so
    // while the window is disabled and enabled again around a long operation.
    readOnlyCommands();
    mnuQuest->setEnabled(mnuQuestNew->isEnabled() || mnuQuestEdit->isEnabled() ||
                         mnuQuestDel->isEnabled() || mnuQuestDelAll->isEnabled());
}

void Form1::closeEvent(QCloseEvent* event)
{
    if (m_saving || m_closing) {
        // Let the running save finish; a close asked for meanwhile follows it.
        if (m_saving && !m_closing)
            m_closePending = true;
        event->ignore();
        return;
    }
    m_closing = true;
    if (EditBase && showMessage(this, u"Сохранить изменения ?"_s, Buttons::YesNo, Icon::Question) ==
                        Answer::Yes) {
        mnuDataBaseSave_Click();
        if (m_lastSaveFailed || EditBase) {
            // The user asked to keep the changes and they are not on disk (the file
            // could not be written, or the file dialog was left): stay open so they
            // can be saved instead of being lost.
            m_closing = false;
            event->ignore();
            return;
        }
    }
    keys::write(m_settings, keys::PositionX, QString::number(pos().x()));
    keys::write(m_settings, keys::PositionY, QString::number(pos().y()));
    m_closing = false;
    Timer1->stop();
    event->accept();
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    // Enter presses the focused button, or else the default button, as in a dialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        QPushButton* target = focused ? focused : cmdNewQuest;
        if (target->isEnabled() && target->isVisibleTo(this)) {
            target->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

} // namespace qb::ui
