#pragma once

#include "ui/dialogs/DialogHost.h"

namespace qb::ui {

class BaseWatch;

// What the windows that stay open beside the main window (find, check) see of
// it: what a dialog sees, and the watch of the open base that tells them when
// it changed or closed.
class SideHost : public DialogHost
{
public:
    virtual BaseWatch& baseWatch() = 0;

    // The dialogs' view of the same watch.
    const check::FoldedQuestions& foldedQuestions() final;
    check::Collection& folderBases() final;

protected:
    ~SideHost() = default;
};

} // namespace qb::ui
