#pragma once

// A large base loaded in shares of its bytes, side by side.

#include "TextCodec.h"
#include "mdlData.h"

#include <QByteArray>
#include <QFile>

#include <vector>

namespace qb::load {

// What a load in shares came to.
struct SharedLoad
{
    // Every share was read and found as a share of a whole base, and every
    // question decoded: `records` questions stand in the store from 1 on.
    // False: nothing of it counts (the store's texts may hold anything), and
    // the file is to be loaded from its start as one.
    bool whole = false;
    int records = 0;
    // The information section's lines, from their key on, in file order.
    std::vector<QByteArray> information;
};

// A regular file of `size` bytes is loaded in shares: it is large enough for
// two, and the system reads a file at a place.
bool loadsInShares(qint64 size);

// Each share, on a thread of its own (or this one when none can be had),
// reads its bytes itself, counts its questions and, once the shares before
// it have told where its numbers start, finds its lines and decodes their
// questions into `store`. No buffer holds the whole file: its fresh pages cost
// a fresh process more than reading the file twice over. Anything a base this
// program writes does not hold ends it not whole: a failure, answers on a
// line after their question's, a share outside the questions section, a read
// that came short, a file grown since its size was taken.
SharedLoad loadInShares(QFile& file, qint64 size, QuestionStore& store, const TextCodec& codec);

} // namespace qb::load
