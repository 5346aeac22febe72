#pragma once

// What the window benchmarks share: the offscreen platform unless one is
// named, and a main window over a store and settings of its own in a
// temporary folder, its timer stopped so that only what is measured runs.

#include "BenchSupport.h"

#include "settings/SettingsStore.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace qb::bench {

struct WindowBench
{
    WindowBench()
    {
        if (!dir.isValid())
            fail(QStringLiteral("no temporary folder"));
        // A message box would wait for a user: every one is kept and answered Ok.
        ui::setMessageHandler([this](const ui::MessageRequest& r) {
            messages += r.text;
            return ui::Answer::Ok;
        });
        window.Timer1->stop();
    }

    QTemporaryDir dir;
    QStringList messages;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.ini"))};
    ui::SystemClock clock;
    std::unique_ptr<QuestionStore> store = std::make_unique<QuestionStore>();
    ui::Form1 window{*store, settings, clock};

    // A sample base of `questions` written as `name` in the folder and open
    // in the shown window; its path.
    QString openSample(const QString& name, int questions, quint32 seed)
    {
        const QString path = dir.filePath(name);
        writeSample(path, questions, seed);
        window.show();
        window.openFile(path);
        if (window.BaseName != path)
            fail(QStringLiteral("the sample base did not open"));
        return path;
    }
};

// One key as the keyboard sends it, and what the window does with it (the
// list and the label painted).
inline double typeMs(QWidget* target, QChar c)
{
    return elapsedMs([&] {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
        QCoreApplication::processEvents();
    });
}

// A plain case-insensitive QString::contains scan of every text of the base;
// `hits` the questions holding `needle`.
inline double scanMs(const QuestionStore& store, const QString& needle, int& hits)
{
    return elapsedMs([&] {
        hits = 0;
        for (int n = 1; n <= MaxQuest; ++n) {
            if (!store.isReady(n))
                continue;
            bool found = store.QuestText[std::size_t(n)].contains(needle, Qt::CaseInsensitive);
            for (const QString& answer : store.QuestVersions[std::size_t(n)])
                found = answer.contains(needle, Qt::CaseInsensitive) || found;
            hits += found;
        }
    });
}

} // namespace qb::bench
