#pragma once

#include <functional>

namespace qb {

// Runs task(0) … task(count - 1) at once: task 0 on the caller's thread, each
// other on a thread of its own, or on the caller's when the system will not
// start one. Returns when all have ended and rethrows what the first task
// that threw threw.
void runTasks(int count, const std::function<void(int)>& task);

} // namespace qb
