// The Save command and its progress in the window caption.

#include "Form1.h"

#include "ui/dialogs/BusyWindow.h"
#include "ui/main/BaseGuard.h"
#include "ui/main/BaseHistory.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLocale>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace qb::ui {

void Form1::mnuDataBaseSave_Click()
{
    // The progress display lets events run: a save asked for meanwhile (the
    // autosave, a shortcut) is dropped rather than nested in this one.
    if (m_saving)
        return;
    m_saving = true;
    m_lastSaveFailed = false;

    std::optional<Failure> failure;
    {
        const BusyWindow busy(this);
        const QString caption = windowTitle();
        m_ProgressStep = -1;
        ShowProgress();

        // An empty name (a base that failed to decode left questions behind) has
        // no file to go to: it is asked for, like a base that was never saved.
        SaveBase = false;
        const QString name = BaseName, fileName = BaseNF;
        bool asked = BaseName == u"New"_s || BaseName.isEmpty();
        if (!asked) {
            // Another program may have written the file since it was read.
            SaveBase = lookBeforeSave();
            asked = BaseName == u"New"_s; // "Сохранить как..."
        }
        if (asked) {
            TitleText = u"1Выберите файл для сохранения"_s;
            openDialog(Dialog::Browse);
        }

        if (SaveBase) {
            failure = m_file.WriteBase();
            if (!failure) {
                BaseInfo();
                EditBase = false;
                m_history->markSaved();
                m_guard->written(BaseName);
            } else if (asked) {
                // The base is not bound to a file it never reached.
                BaseName = name;
                BaseNF = fileName;
            }
        } else if (asked && !name.isEmpty() && name != u"New"_s) {
            BaseName = name;
            BaseNF = fileName;
        }
        setWindowTitle(caption);
    }

    if (failure) {
        // The file on disk is as it was; the changes stay unsaved. The save
        // counts as running until the box is closed: the ticks meanwhile must
        // not stack failing saves over it.
        m_lastSaveFailed = true;
        report(*failure);
    }
    m_autosave.saveEnded(EditBase);
    m_saving = false;
    if (m_closePending) {
        m_closePending = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void Form1::ShowProgress()
{
    ++m_ProgressStep;
    const double n = m_store.count();
    const double percent = n + 2 > 0 ? 100.0 / (n + 2) * m_ProgressStep : 0.0;
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    setWindowTitle(u"Выполнено: "_s + locale.toString(percent, 'f', 1) + u'%');
    // Paint and timers only: input waits, so nothing (a dialog over the window
    // among it) changes the base while it is being written.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace qb::ui
