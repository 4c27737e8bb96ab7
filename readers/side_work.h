// A pure pass over arrays already read, run on a second thread while the
// calling one goes on reading the file: the netCDF library takes one thread
// at a time, a pass over our own memory needs none of it.
#pragma once

#include <exception>
#include <functional>
#include <thread>

// One task on one thread, joined when it goes out of scope (every path,
// errors included). When no thread can be started, the task runs at once on
// the caller's. join() throws what the task threw (std::bad_alloc), as the
// task would have on the caller's thread; going out of scope unjoined drops it.
struct SideWork {
    std::thread thread;
    std::exception_ptr thrown;
    explicit SideWork(const std::function<void()>& task);
    ~SideWork();
    SideWork(const SideWork&) = delete;
    SideWork& operator=(const SideWork&) = delete;
    void join();
};
