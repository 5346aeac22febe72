#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace qb::ui {

// Takes a base file dropped on the window: one local file of a base type.
// Several files, folders, pipes and devices, and anything not on this machine
// are not taken, nor anything while `busy` says so (a save is running).
class BaseDrop : public QObject
{
    Q_OBJECT
public:
    // Wherever the pointer is over `window`, the drop reaches it: its read-only
    // text boxes `boxes` leave drops to it.
    BaseDrop(QWidget* window, const QList<QWidget*>& boxes, std::function<bool()> busy);

signals:
    // A base file was dropped. Told after the drop has ended, since the source
    // of the drag waits for it.
    void dropped(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<bool()> m_busy;
};

} // namespace qb::ui
