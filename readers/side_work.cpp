/*
 * Runs one task on a separate thread and keeps what it throws, so join rethrows it on the caller;
 * a thread that cannot start runs it inline.
 */
#include "readers/side_work.h"

#include <system_error>
#include <utility>

SideWork::SideWork(const std::function<void()>& task) {
    try {
        thread = std::thread([this, task] {
            try {
                task();
            } catch (...) {
                thrown = std::current_exception();
            }
        });
    } catch (const std::system_error&) {
        task();
    }
}

SideWork::~SideWork() {
    if (thread.joinable()) thread.join();
}

void SideWork::join() {
    if (thread.joinable()) thread.join();
    if (thrown) std::rethrow_exception(std::exchange(thrown, nullptr));
}
