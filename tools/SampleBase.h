#pragma once

#include "base/mdlData.h"

#include <QtGlobal>

namespace qb {

// Fills the store with `count` (0..MaxQuest) Russian-looking questions numbered
// 1..count and a complete information record. The same seed always gives the
// same base on every platform; the record's Version is the editor version text.
void fillSampleBase(QuestionStore& store, int count, quint32 seed);

} // namespace qb
