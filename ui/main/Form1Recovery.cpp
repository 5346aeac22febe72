// Recovery copies of unsaved work, the base file on disk and the one-editor
// lock, wired into the main window.
//
// The look before a save is made just before the base is encoded and written:
// what another program writes in the moment between that look and the rename
// of the new file into place is still overwritten. The window is as long as
// one save of the base takes.

#include "ui/main/BaseGuard.h"
#include "ui/main/BaseHistory.h"
#include "ui/main/Form1.h"
#include "ui/main/SaveQuestion.h"

#include "ui/dialogs/MessageBox.h"
#include "widgets/Marquee.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace qb::ui {

namespace {

const QString ReadOnlyMark = u" — только для чтения"_s;

QString quoted(const QString& name)
{
    return u'«' + name + u'»';
}

// The file as it is now, with the hash only where size and time alone do not
// tell it apart from `known`.
FileFingerprint lookAt(const QString& path, const FileFingerprint& known)
{
    const FileFingerprint now = statFile(path);
    return known.hashed && known.sameAs(now) ? fingerprintFile(path) : now;
}

} // namespace

BaseGuard::BaseGuard(Form1& window) : store(RecoveryStore::standardFolder()), m_window(window)
{
    copyTimer.setSingleShot(true);
    QObject::connect(&copyTimer, &QTimer::timeout, &window,
                     [&window] { window.takeRecoveryCopy(); });
    writer.setDoneHandler(&window, [this](const QString&, std::optional<Failure> failure) {
        if (!failure) {
            failureTold = false;
            return;
        }
        // Once, until a copy is written again: editing goes on without one.
        if (std::exchange(failureTold, true))
            return;
        tellWhenFree(&m_window, u"Копию несохранённых изменений для восстановления записать не "
                                u"удалось: "_s +
                                    failure->text() +
                                    u"\nРедактирование продолжается; сохраните базу, чтобы "
                                    u"изменения не пропали."_s);
    });
    // The focus back from another program: it may have written the base.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, &window,
                     [&window](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             QTimer::singleShot(0, &window, [&window] { window.lookAtDisk(); });
                     });
}

BaseGuard::~BaseGuard()
{
    if (copyWritten)
        writer.remove(key);
}

void BaseGuard::loaded(const QString& path, bool isPreview)
{
    if (isPreview) {
        previewPath = path;
        preview = statFile(path);
        return;
    }
    follow(path, statFile(path));
}

void BaseGuard::adoptPreview(const QString& path)
{
    if (path != previewPath) {
        loaded(path);
        return;
    }
    // What the store holds was read at the preview, not now.
    follow(path, preview);
    previewPath.clear();
}

void BaseGuard::follow(const QString& path, const FileFingerprint& read)
{
    diskPath = path;
    disk = read;
    hashDue = disk.exists;
    asked.reset();
    reloaded = true;
}

void BaseGuard::settleHash()
{
    if (!hashDue)
        return;
    hashDue = false;
    const FileFingerprint now = fingerprintFile(diskPath);
    // Changed already: it stays told apart by its size or time.
    if (disk.sameAs(now))
        disk = now;
}

RecoveryInfo BaseGuard::info(const Form1& window) const
{
    RecoveryInfo out;
    const bool isNew = window.BaseName == u"New"_s;
    out.basePath = isNew ? QString() : window.BaseName;
    out.baseName = window.BaseNF;
    out.zeroInfo = window.ZeroInfo;
    if (!isNew && diskPath == window.BaseName)
        out.base = disk;
    return out;
}

bool Form1::readOnly() const
{
    return m_guard->readOnly;
}

QString Form1::recoveryFolder() const
{
    return m_guard->store.folder();
}

void Form1::recoveryChanged()
{
    if (!m_guard->readOnly && !m_guard->copyTimer.isActive())
        m_guard->copyTimer.start(BaseGuard::CopyDelayMs);
}

void Form1::takeRecoveryCopy()
{
    BaseGuard& g = *m_guard;
    if (g.readOnly || !EditBase)
        return;
    // The store holds a file under the browse dialog's cursor, or a save
    // reads it: a little later.
    if (m_autosave.held() || m_saving || g.followed != BaseName) {
        g.copyTimer.start(BaseGuard::CopyDelayMs / 4);
        return;
    }
    if (g.key.isEmpty())
        return;
    g.writer.write(g.key, g.info(*this), m_store);
    g.copyWritten = true;
}

void Form1::automaticSave()
{
    m_guard->automatic = true;
    mnuDataBaseSave_Click();
    m_guard->automatic = false;
}

void Form1::setReadOnly(bool on)
{
    m_guard->readOnly = on;
    QString title = windowTitle();
    if (title.endsWith(ReadOnlyMark))
        title.chop(ReadOnlyMark.size());
    setWindowTitle(on ? title + ReadOnlyMark : title);
    enableCommands();
}

void Form1::readOnlyCommands()
{
    if (!m_guard->readOnly)
        return;
    for (QAction* a : {mnuDataBaseSave, mnuDataBaseSaveAs, mnuDataBaseInformation, mnuQuestNew,
                       mnuQuestEdit, mnuQuestDel, mnuQuestDelAll, mnuEditUndo, mnuEditRedo,
                       mnuEditReplace, mnuEditPasteQuestion})
        a->setEnabled(false);
    for (QPushButton* b : {cmdInfo, cmdNewQuest, cmdEditQuest, cmdDelQuest, cmdDelAllQuest})
        b->setEnabled(false);
}

void Form1::followBase()
{
    if (m_autosave.held() || m_saving || messageOpen())
        return;
    BaseGuard& g = *m_guard;
    if (g.diskPath == BaseName)
        g.settleHash();
    // The base opened again, where the lock was refused before: another try.
    const bool again = std::exchange(g.reloaded, false) && BaseName == g.followed &&
                       !g.key.isEmpty() && !g.lock.held();
    if (BaseName != g.followed || again) {
        // Another base (or none): the copy of the one before was saved, or its
        // changes were given up when asked.
        if (!again && std::exchange(g.copyWritten, false))
            g.writer.remove(g.key);
        g.lock.release();
        if (g.readOnly)
            setReadOnly(false);
        g.followed = BaseName;
        if (!again)
            g.key = BaseName.isEmpty()     ? QString()
                    : BaseName == u"New"_s ? RecoveryStore::newBaseKey()
                                           : RecoveryStore::keyFor(BaseName);
        if (!g.key.isEmpty() &&
            g.lock.take(g.store.lockPath(g.key)) == BaseLock::Result::HeldElsewhere) {
            const int choice = askChoice(
                this, u"База "_s + quoted(BaseNF) + u" уже открыта в другом окне редактора."_s,
                {u"Открыть только для чтения"_s, u"Отмена"_s}, Icon::Question, 1);
            if (choice == 0) {
                setReadOnly(true);
            } else {
                EditBase = false;
                mnuDataBaseClose_Click();
                g.followed.clear();
                g.key.clear();
            }
        }
    }
    if (!EditBase && std::exchange(g.copyWritten, false))
        g.writer.remove(g.key);
}

bool Form1::askAboutDisk(const FileFingerprint& now, bool saving)
{
    BaseGuard& g = *m_guard;
    g.asked = now;
    const int choice = askChoice(
        this, u"Файл "_s + quoted(BaseNF) + u" изменён другой программой после открытия."_s,
        {u"Перечитать"_s, u"Сохранить как..."_s, u"Перезаписать"_s}, Icon::Question);
    switch (choice) {
    case 0:
        reloadFromDisk();
        return false;
    case 1:
        if (saving)
            BaseName = u"New"_s; // the save asks for a file, as for a new base
        else
            mnuDataBaseSaveAs_Click();
        return false;
    case 2:
        g.disk = now; // the user's own choice: this file may go
        if (!saving)
            mnuDataBaseSave_Click();
        return true;
    default:
        return false;
    }
}

bool Form1::lookBeforeSave()
{
    BaseGuard& g = *m_guard;
    if (g.readOnly)
        return false;
    if (g.diskPath != BaseName)
        return true;
    const FileFingerprint now = lookAt(BaseName, g.disk);
    // Nothing there any more: the save writes no one's file over.
    if (g.disk.sameAs(now) || !now.exists)
        return true;
    // The timed and after-change saves ask once, then wait for the user.
    if (g.automatic && g.asked && g.asked->sameAs(now))
        return false;
    const bool write = askAboutDisk(now, true);
    // Left without a choice, a save asked for on close keeps the window open.
    if (!write && EditBase && BaseName != u"New"_s)
        m_lastSaveFailed = true;
    return write;
}

void Form1::lookAtDisk()
{
    BaseGuard& g = *m_guard;
    if (m_autosave.held() || m_saving || messageOpen() || QApplication::activeModalWidget() ||
        g.readOnly || g.diskPath != BaseName || BaseName.isEmpty() || BaseName == u"New"_s)
        return;
    g.settleHash();
    const FileFingerprint now = lookAt(BaseName, g.disk);
    // A file removed is no one's version to keep: the next save writes it anew.
    if (!now.exists || g.disk.sameAs(now) || (g.asked && g.asked->sameAs(now)))
        return;
    askAboutDisk(now, false);
}

void Form1::reloadFromDisk()
{
    BaseGuard& g = *m_guard;
    // The changes about to be replaced are kept among the copies set aside.
    if (EditBase && !g.key.isEmpty()) {
        g.writer.write(g.key, g.info(*this), m_store);
        g.writer.setAside(g.key);
        g.writer.waitIdle();
        g.copyWritten = false;
    }
    g.copyTimer.stop();
    openFile(BaseName);
    EditBase = false;
}

bool Form1::offerRecovery()
{
    BaseGuard& g = *m_guard;
    g.store.removeStaleLocks();
    for (const RecoveryCopy& copy : g.store.copies()) {
        BaseLock probe;
        // Its editor is still running: the copy is that editor's.
        if (probe.take(g.store.lockPath(copy.key)) == BaseLock::Result::HeldElsewhere)
            continue;
        probe.release();
        QString text = u"Редактор был закрыт, не сохранив изменения базы "_s +
                       quoted(copy.info.baseName) + u" ("_s +
                       copy.written.toLocalTime().toString(u"dd.MM.yyyy HH:mm"_s) +
                       u"). Восстановить их?"_s;
        if (!copy.unreadable.isEmpty()) {
            text += u"\n\nНо копию прочитать не удалось ("_s + copy.unreadable +
                    u"): восстановить её нельзя. Она отложена в папку "_s +
                    quoted(g.store.asideFolder()) + u'.';
            showMessage(this, text, Buttons::Ok, Icon::Critical);
            g.store.setAside(copy.key);
            continue;
        }
        if (!copy.info.basePath.isEmpty()) {
            const FileFingerprint now = fingerprintFile(copy.info.basePath);
            if (!now.exists)
                text += u"\n\nФайла базы "_s + quoted(copy.info.basePath) +
                        u" больше нет; он будет создан заново, когда вы сохраните базу."_s;
            else if (!copy.info.base.sameAs(now))
                text += u"\n\nФайл базы изменён после того, как была сделана копия; перед "
                        u"сохранением поверх него редактор спросит."_s;
        }
        if (showMessage(this, text, Buttons::YesNo, Icon::Question) != Answer::Yes) {
            g.store.setAside(copy.key);
            continue;
        }
        if (restoreCopy(copy))
            return true;
    }
    return false;
}

bool Form1::restoreCopy(const RecoveryCopy& copy)
{
    BaseGuard& g = *m_guard;
    // The copy's base bytes, read by the base's own loader; the base file
    // itself is not touched until the user saves.
    const QString temp = g.store.folder() + u'/' + copy.key + u".restore"_s;
    if (const std::optional<Failure> failure = g.store.extractBase(copy, temp)) {
        report(*failure);
        return false;
    }
    BaseName = temp;
    LoadBase();
    QFile::remove(temp);
    const bool isNew = copy.info.basePath.isEmpty();
    if (!m_lastLoad.whole()) {
        BaseName.clear();
        BaseNF.clear();
        m_store.freeAll();
        ReloadCombo();
        return false;
    }
    BaseName = isNew ? u"New"_s : copy.info.basePath;
    BaseNF = isNew ? u"UnNamed"_s : QFileInfo(copy.info.basePath).fileName();
    // A base file gone since shows as a new one's until it is saved again.
    const QString path = BaseName;
    if (!QFileInfo(path).isFile())
        BaseName = u"New"_s;
    BaseInfo();
    BaseName = path;
    EditBase = true;
    m_history->restart();
    ReloadCombo();

    g.followed = BaseName;
    g.key = copy.key;
    g.lock.take(g.store.lockPath(g.key));
    g.copyWritten = true;
    g.diskPath = isNew ? QString() : BaseName;
    g.disk = copy.info.base;
    g.hashDue = false;
    g.asked.reset();
    return true;
}

} // namespace qb::ui
