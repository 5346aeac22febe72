#pragma once

#include <QDialog>

namespace qb::ui {

class SideHost;

// A window that stays open beside the main window (find, check): not modal,
// with a title bar and a close button, the owner's icon, and its place beside
// the owner where the question it chooses stays in sight.
class SideWindow : public QDialog
{
    Q_OBJECT
public:
    SideWindow(SideHost& host, const QString& name, const QString& title);

protected:
    // Enter chooses (in a text box and in the list) and never closes the window.
    void keyPressEvent(QKeyEvent* event) override;
    // Puts the window beside its owner; the derived constructor calls it last,
    // once the window is laid out.
    void placeBeside();
    // Question n (0: a finding about the base as a whole) of the folder's base
    // `name` at `path`: asks "Открыть эту базу?" and opens it in place of the
    // open one. True when it was opened.
    bool openElsewhere(const QString& name, const QString& path, int n);

    // The host told of a change: followed once for a burst of them (a store
    // comes with a list refill and a save), after them all, and only where
    // baseMoved() says the base did change since the window last looked, so
    // that the list keeps its place otherwise. Closed, the window looks again
    // when it is opened.
    void followBase();
    // The window looked at the base as it is now: no look is due for what came before.
    void caughtUp() { m_followQueued = false; }
    // The base took a change since the window last looked.
    virtual bool baseMoved() = 0;
    // Shows the base as it is now.
    virtual void catchUp() = 0;

    SideHost& m_host;

private:
    bool m_followQueued = false;
};

} // namespace qb::ui
