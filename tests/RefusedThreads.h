#pragma once

// The system refusing threads, as it does to a process with too many of them
// or without memory for one more stack.

namespace qb::test {

// While one lives, this process's thread starts past the first `allowed` fail
// as pthread_create fails then (EAGAIN), whoever asks: our code, the standard
// library or Qt.
class RefusedThreads
{
public:
    explicit RefusedThreads(int allowed = 0);
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;

    // Starts refused so far.
    int refused() const;
};

// For a child process before it runs its program (QProcess's child modifier):
// every thread it starts is refused by the kernel. False where that cannot be
// set up (another architecture, no seccomp).
bool refuseThreadsInChild();

} // namespace qb::test
