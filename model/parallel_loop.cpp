/*
 * Runs job(0) .. job(count - 1) at once, one thread each, with job 0 on the calling thread. It
 * returns only after all have finished, and nothing runs when count is zero or less.
 */
#include "model/parallel_loop.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

void runParallel(int count, const std::function<void(int)>& job) {
    std::mutex guard;
    std::exception_ptr thrown;
    int thrower = count;
    auto run = [&](int t) {
        try {
            job(t);
        } catch (...) {
            std::lock_guard<std::mutex> lock(guard);
            // Only the lowest-numbered failing job's exception is kept, so which one is rethrown
            // does not depend on timing.
            if (t < thrower) {
                thrower = t;
                thrown = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    int started = 1;
    try {
        threads.reserve(static_cast<size_t>(std::max(count - 1, 0)));
        for (; started < count; ++started) threads.emplace_back(run, started);
    } catch (...) {
        // Fewer threads than jobs (none to be had, or no memory for one): this one does the rest.
    }
    if (count > 0) run(0);
    // Jobs from the first thread that could not be started run here, one after another.
    for (int t = started; t < count; ++t) run(t);
    for (std::thread& thread : threads) thread.join();
    if (thrown) std::rethrow_exception(thrown);
}
