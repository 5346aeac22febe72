#pragma once

#include "Failure.h"

#include <optional>

namespace qb {

// How far a load got.
enum class LoadEnd
{
    Whole,  // every record and every information field decoded
    Partly, // an information field, or the records from one on, could not be
            // decoded; the records before are held and flagged
    Not     // nothing usable: the file was refused, could not be read, or its
            // first record could not be decoded
};

// What LoadBase tells its caller about the load it ran.
struct LoadResult
{
    LoadEnd end = LoadEnd::Not;
    // Records decoded and flagged: numbers 1 to `flagged`.
    int flagged = 0;
    // The loader ran to its end: every record was decoded (an information
    // field may still have failed).
    bool recordsWhole = false;
    // The failure that ended the load, or else the first information field's.
    std::optional<Failure> failure;

    bool whole() const { return end == LoadEnd::Whole; }
};

} // namespace qb
