/*
 * Runs numbered tasks side by side and holds back their exceptions until every worker is joined.
 * Each task has its own error slot, so no lock is needed, and nothing escapes a thread, which
 * would end the process.
 */
#include "Parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace qb {

void runTasks(int count, const std::function<void(int)>& task)
{
    std::vector<std::exception_ptr> errors(size_t(std::max(count, 0)));
    const auto run = [&](int i) {
        try {
            task(i);
        } catch (...) {
            errors[size_t(i)] = std::current_exception();
        }
    };
    std::vector<std::thread> workers;
    std::vector<int> left; // tasks whose thread could not be started
    for (int i = 1; i < count; ++i) {
        try {
            workers.emplace_back(run, i);
        } catch (const std::system_error&) {
            left.push_back(i);
        }
    }
    if (count > 0)
        run(0);
    for (int i : left)
        run(i);
    for (std::thread& worker : workers)
        worker.join();
    // Slots go by task number, not time: if tasks 3 and 1 both threw, task 1's exception is passed
    // on.
    for (const std::exception_ptr& e : errors) {
        if (e)
            std::rethrow_exception(e);
    }
}

} // namespace qb
