#pragma once

#include "check/Collection.h"

#include <vector>

namespace qb::check {

class TextSearch;

// A question of another base of the folder that holds what is looked for.
struct CollectionHit
{
    Collection::BasePtr base; // kept while the hit is listed, whatever is read since
    const CollectionBase::Question* question = nullptr;
};

// What a search found in the other bases, base by base in the collection's
// order, each base's in number order: the questions holding every prefix of
// the needle, kept to narrow the next search, and of them the found ones.
struct CollectionFinds
{
    std::vector<CollectionHit> candidates;
    std::vector<CollectionHit> found;
};

// Every base of `collection` looked through.
CollectionFinds findInCollection(const TextSearch& search, const Collection& collection);
// Only the candidates of a search that `search` narrows.
CollectionFinds findAmong(const TextSearch& search, const std::vector<CollectionHit>& candidates);

} // namespace qb::check
