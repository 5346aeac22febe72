#pragma once

// What the window benchmarks share: the offscreen platform unless one is
// named, and a main window over a store and settings of its own in a
// temporary folder, its timer stopped so that only what is measured runs.

#include "BenchSupport.h"

#include "settings/SettingsStore.h"
#include "ui/dialogs/MessageBox.h"
#include "ui/main/Clock.h"
#include "ui/main/Form1.h"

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
};

} // namespace qb::bench
