// The fork-join loop: every job once, and a job's exception at the join.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

#include "model/parallel_loop.h"

TEST(RunParallel, RunsEveryJobOnce) {
    // A count of 0 must call nothing. The counters are atomic because jobs may run on different
    // threads.
    for (int count : {0, 1, 2, 7}) {
        std::vector<std::atomic<int>> runs(static_cast<size_t>(count));
        runParallel(count, [&runs](int t) { ++runs[static_cast<size_t>(t)]; });
        for (int t = 0; t < count; ++t) EXPECT_EQ(runs[static_cast<size_t>(t)], 1) << count << " jobs, job " << t;
    }
}

// Jobs 2 and 3 both throw; the rethrown error is job 2's, and it comes only after all four jobs
// have run, as ended shows.
TEST(RunParallel, ThrowsTheLowestThrowersErrorOnceAllHaveEnded) {
    std::atomic<int> ended{0};
    try {
        runParallel(4, [&ended](int t) {
            ++ended;
            if (t >= 2) throw std::runtime_error("job " + std::to_string(t));
        });
        FAIL() << "nothing thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "job 2");
    }
    EXPECT_EQ(ended, 4);
}
