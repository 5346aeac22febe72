#include "Memory.h"

#include <QtGlobal>

#include <atomic>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace qb {

namespace {

std::atomic<bool> shortRun{false};
// The largest the allocator takes (half its heap).
constexpr std::size_t MmapThreshold = std::size_t(32) << 20;

#if defined(Q_OS_LINUX)
// Whole pages inside [data, data + size).
bool innerPages(void* data, std::size_t size, quintptr align, quintptr& begin, quintptr& end)
{
    begin = (quintptr(data) + align - 1) & ~(align - 1);
    end = (quintptr(data) + quintptr(size)) & ~(align - 1);
    return end > begin;
}
#endif

void populate(void* data, std::size_t size)
{
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
    quintptr begin, end;
    // An older system without it simply faults the pages in one by one.
    if (innerPages(data, size, quintptr(::sysconf(_SC_PAGESIZE)), begin, end))
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

// Huge pages for the whole ones inside the buffer, the pieces before and
// after mapped in one call each; false when it holds no whole huge page.
bool hugePages(void* data, std::size_t size)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    quintptr begin, end;
    if (!innerPages(data, size, quintptr(2) << 20, begin, end))
        return false;
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    populate(data, std::size_t(begin - quintptr(data)));
    populate(reinterpret_cast<void*>(end), std::size_t(quintptr(data) + size - end));
    return true;
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
    return false;
#endif
}

} // namespace

void prefaultPages(void* data, std::size_t size)
{
    if (!shortRun || !hugePages(data, size))
        populate(data, size);
}

void tuneHeapForShortRun()
{
#ifdef __GLIBC__
    // A thread's heap otherwise grows a page at a time, each step a call that
    // takes the address-space lock every other thread's page faults wait for.
    constexpr int Step = 64 << 20;
    mallopt(M_TOP_PAD, Step);
    mallopt(M_TRIM_THRESHOLD, Step);
    // The file buffers inside the heap, not mappings of their own: the next
    // load finds their pages already there.
    mallopt(M_MMAP_THRESHOLD, int(MmapThreshold));
    shortRun = true;
#endif
}

void adviseHugePages(void* data, std::size_t size)
{
    if (shortRun && !hugePages(data, size))
        populate(data, size);
}

void growThreadHeap(std::size_t size)
{
    // Below the mapping threshold the block comes from the top of the heap and
    // goes back there when freed: it is never trimmed in a short run.
    if (!shortRun || size >= MmapThreshold)
        return;
    void* block = std::malloc(size);
    if (!block)
        return;
    populate(block, size);
    std::free(block);
}

} // namespace qb
