#include "readers/side_work.h"

#include <system_error>

SideWork::SideWork(const std::function<void()>& task) {
    try {
        thread = std::thread(task);
    } catch (const std::system_error&) {
        task();
    }
}

SideWork::~SideWork() { join(); }

void SideWork::join() {
    if (thread.joinable()) thread.join();
}
