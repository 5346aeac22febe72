#pragma once

// qbtool's names for the checks it shares with the editor.

#include "check/BaseCheck.h"

namespace qb::tool {
using check::BaseChecker;
using check::BaseResult;
using check::charsetFindings;
using check::Finding;
using check::foldText;
using check::kindName;
using check::Place;
} // namespace qb::tool
