/*
 * Nests `right` into a new row and hands the whole tree to `window`, which becomes the parent of
 * the layouts and their widgets.
 */
#include "ui/dialogs/BrowseLayout.h"

#include "ui/dialogs/FolderBrowser.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qb::ui {

void layOutBrowseWindow(QWidget* window, const FolderBrowser& lists, QLayout* right, int gap,
                        QWidget* below)
{
    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(lists.Drive1);
    left->addWidget(lists.Dir1, 1);
    auto* top = new QHBoxLayout;
    top->setSpacing(gap);
    top->addLayout(left);
    top->addLayout(right);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(below);
    // The user cannot resize the window; it follows its contents' size hint.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace qb::ui
