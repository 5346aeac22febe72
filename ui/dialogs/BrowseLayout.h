#pragma once

class QLayout;
class QWidget;

namespace qb::ui {

class FolderBrowser;

// The layout the browse dialog and the count tool share: the drive list over
// the folder list on the left, `right` (the file list and what goes with it)
// `gap` pixels beside them, and the information frame `below` under all; the
// window takes the size its contents need.
void layOutBrowseWindow(QWidget* window, const FolderBrowser& lists, QLayout* right, int gap,
                        QWidget* below);

} // namespace qb::ui
