#pragma once

#include <cstddef>

namespace qb {

// Maps every page of a fresh buffer in one call where the system can (in a
// short run with huge pages where it offers them): a page fault per page costs
// a fresh process more than filling the buffer. Does nothing elsewhere.
void prefaultPages(void* data, std::size_t size);

// For a process whose time goes to loading bases (qbtool, which loads a few
// and exits; the editor, whose start waits for its base): heaps grow in large
// steps and are never trimmed, what a load frees is there for the next, and
// the loader backs its large buffers with huge pages where the system offers
// them. Call once at the start of main(), before any thread exists.
void tuneHeapForShortRun();

// In a short run, huge pages behind a large fresh buffer (the rest of it
// mapped in one call); does nothing otherwise.
void adviseHugePages(void* data, std::size_t size);

// In a short run, grows the calling thread's heap by `size` bytes mapped at
// once, for the many small texts it is about to allocate: otherwise each of
// their pages costs a fault, and the faults of several threads wait for one
// another. Does nothing otherwise.
void growThreadHeap(std::size_t size);

} // namespace qb
