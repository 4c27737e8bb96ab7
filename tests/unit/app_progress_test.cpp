#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/progress.h"

namespace {

double fakeSeconds = 0;
double fakeClock() { return fakeSeconds; }

// Whatever the other end has written so far.
std::string drain(int fd) {
    std::string text;
    char buffer[1024];
    pollfd ready{fd, POLLIN, 0};
    while (poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN)) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

// The bar's states: the pieces between carriage returns (a pty turns the
// final "\n" into "\r\n").
std::vector<std::string> barStates(const std::string& text) {
    std::vector<std::string> states;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\r', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) states.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return states;
}

}  // namespace

TEST(Progress, OnATerminalDrawsOneBarInPlaceWithRateAndTimeLeft) {
    int master = -1, slave = -1;
    winsize size{};
    size.ws_col = 72;
    size.ws_row = 24;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    FILE* terminal = fdopen(slave, "w");
    fakeSeconds = 100;
    Progress progress = startProgress(terminal, 4, false, fakeClock);
    EXPECT_EQ(progress.style, ProgressStyle::Bar);
    EXPECT_EQ(progress.columns, 72);

    // The first file is begun once it is read, before any drawing: its 0.5 s
    // say nothing of the 2 s each file takes, and no rate is shown yet.
    fakeSeconds = 100.5;
    progressStep(progress, "depth_001.tif");
    fakeSeconds = 102.5;  // one file in 2 s: 0.5 files/s, files 2 to 4 take 6 s
    progressStep(progress, "depth_002.tif");
    fakeSeconds = 104.5;
    progressStep(progress, "a_name_far_too_long_to_fit_on_the_line_beside_the_figures_" + std::string(40, 'x') + ".tif");
    finishProgress(progress);
    std::vector<std::string> states = barStates(drain(master));
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states[0].substr(0, states[0].find_last_not_of(' ') + 1), "[#####...............] 1/4 depth_001.tif");
    EXPECT_EQ(states[1].substr(0, states[1].find_last_not_of(' ') + 1),
              "[##########..........] 2/4 depth_002.tif 0.5 files/s 0:06 left");
    EXPECT_EQ(states[2].rfind("[###############.....] 3/4 a_name_far", 0), 0u) << states[2];
    EXPECT_NE(states[2].find("... 0.5 files/s 0:04 left"), std::string::npos) << states[2];
    for (int i = 0; i < 3; ++i) EXPECT_EQ(states[i].size(), 71u) << "never wraps, always overwrites";
    EXPECT_EQ(states[3], "\n");
    fclose(terminal);
    close(master);
}

TEST(Progress, InAPipeWritesPlainLinesAndQuietWritesNothing) {
    for (bool quiet : {false, true}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        FILE* out = fdopen(fds[1], "w");
        Progress progress = startProgress(out, 20, quiet, fakeClock);
        EXPECT_EQ(progress.style, quiet ? ProgressStyle::Quiet : ProgressStyle::Lines);
        progressStep(progress, "depth_002.tif");
        progressStep(progress, "depth_003.tif");
        finishProgress(progress);
        EXPECT_EQ(progress.done, 2);
        // Flushed at each step: readable before the stream is closed.
        EXPECT_EQ(drain(fds[0]), quiet ? "" : "1/20 depth_002.tif\n2/20 depth_003.tif\n");
        fclose(out);
        close(fds[0]);
    }
}
