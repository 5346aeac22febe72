/*
 * Forwards both lookups to baseWatch(), so dialogs and side windows share one watch's data.
 */
#include "ui/side/SideHost.h"

#include "ui/side/BaseWatch.h"

namespace qb::ui {

const check::FoldedQuestions& SideHost::foldedQuestions()
{
    return baseWatch().folded();
}

check::Collection& SideHost::folderBases()
{
    return baseWatch().collection();
}

} // namespace qb::ui
