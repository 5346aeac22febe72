#pragma once

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QString>

namespace qb::ui {

// A menu command under the object name the tests find it by, with its keys;
// a tip, where one is given, is also its status text.
inline QAction* menuItem(QMenu* menu, const QString& name, const QString& caption,
                         const QList<QKeySequence>& keys, const QString& tip = {})
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    a->setShortcuts(keys);
    if (!tip.isEmpty()) {
        a->setToolTip(tip);
        a->setStatusTip(tip);
    }
    return a;
}

} // namespace qb::ui
