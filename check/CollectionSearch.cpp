/*
 * Looks through the questions of a folder's other bases and sorts them by TextSearch::level: 1
 * makes a candidate, 2 a candidate and a find; both lists keep the order looked through.
 */
#include "CollectionSearch.h"

#include "TextSearch.h"

namespace qb::check {

namespace {

void take(const TextSearch& search, const CollectionHit& hit, CollectionFinds& finds)
{
    const int level = search.level(*hit.question);
    if (level == 0)
        return;
    finds.candidates.push_back(hit);
    if (level == 2)
        finds.found.push_back(hit);
}

} // namespace

CollectionFinds findInCollection(const TextSearch& search, const Collection& collection)
{
    CollectionFinds finds;
    if (search.isEmpty())
        return finds;
    for (const Collection::BasePtr& base : collection.bases()) {
        // The hit points into the base's own vector, so it carries the shared pointer that keeps
        // that alive.
        for (const CollectionBase::Question& q : base->questions)
            take(search, {base, &q}, finds);
    }
    return finds;
}

CollectionFinds findAmong(const TextSearch& search, const std::vector<CollectionHit>& candidates)
{
    CollectionFinds finds;
    if (search.isEmpty())
        return finds;
    for (const CollectionHit& hit : candidates)
        take(search, hit, finds);
    return finds;
}

} // namespace qb::check
