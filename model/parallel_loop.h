// A fork-join loop: the grid's bands, the PNG's strips and a pass beside a
// file read all run their jobs through it.
#pragma once

#include <functional>

// Runs job(t) for t = 0 .. count-1: job 0 on the caller's thread, the others
// on threads of their own where one can be started, the rest after job 0 on
// the caller's. Returns once every job has ended, then throws what the
// lowest-numbered job that threw threw, as that job would have on the
// caller's thread.
void runParallel(int count, const std::function<void(int)>& job);
