/*
 * Tests the video writer: openVideo, then addVideoFrame once per top-down RGB frame, then
 * finishVideo. The files are checked by running the ffmpeg and ffprobe tools. .mkv must decode to
 * the exact frames with odd sides kept, and .mp4 must be H.264 cropped to even sides with close
 * colours. The encoder must hold only a bounded number of frames. Bad requests must be refused
 * with a clear error and no file, and an abandoned or failed video must leave nothing in the
 * folder.
 */
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "output/video_encoder.h"
#include "tests/support/test_support.h"

namespace {

// Runs a shell command and returns its whole standard output, or an empty string if it cannot be
// started.
std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

// All frames of the file as top-down RGB, through the ffmpeg tool.
std::string decodeRgb(const std::string& path) {
    // Writes every frame as raw rgb24 to stdout, one frame after another in top-down row order.
    return runCommand("ffmpeg -nostdin -v error -i '" + path + "' -f rawvideo -pix_fmt rgb24 -");
}

std::string probe(const std::string& path, const std::string& entries) {
    // With -count_frames, nb_read_frames counts decoded frames. csv=p=0 prints the values without
    // the section name, in ffprobe's own field order.
    return runCommand("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=" +
                      entries + " -of csv=p=0 '" + path + "'");
}

std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.' || (std::string(entry->d_name) != "." && std::string(entry->d_name) != ".."))
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

std::vector<uint8_t> noiseFrame(int width, int height, uint32_t seed) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // The top byte of a linear congruential generator gives noise that hardly compresses.
    for (uint8_t& v : rgb) v = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    return rgb;
}

// Four flat 16 x 16 quadrants whose colours change per frame; an odd size
// adds a column and a row of white that the H.264 path crops off.
std::vector<uint8_t> quadrantFrame(int width, int height, int frame) {
    const uint8_t colours[4][3] = {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}, {220, 220, 40}};
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 255);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Colour index (2 * row quadrant + column quadrant + frame) mod 4. For example, frame
            // 1 at (20, 5) gives 0 + 1 + 1 = 2, the blue entry.
            const uint8_t* c = colours[(2 * (y / 16) + x / 16 + frame) % 4];
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = c[0], p[1] = c[1], p[2] = c[2];
        }
    return rgb;
}

}  // namespace

TEST(VideoEncoder, MkvDecodesToTheExactFrames) {
    TempDir dir;
    const std::string path = dir.file("series.MKV");
    // The .MKV extension in capitals still selects the FFV1 path, and the width must stay 31.
    const int w = 31, h = 17;  // odd sides stay as they are in FFV1
    VideoWriter video;
    std::string error;
    ASSERT_TRUE(openVideo(video, path, w, h, 10, error)) << error;
    EXPECT_EQ(video.encodedWidth, w);
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        std::vector<uint8_t> frame = noiseFrame(w, h, 17u + i);
        expected.append(frame.begin(), frame.end());
        ASSERT_TRUE(addVideoFrame(video, frame.data(), error)) << error;
    }
    ASSERT_TRUE(finishVideo(video, error)) << error;
    EXPECT_EQ(folderEntries(dir.path), std::vector<std::string>{"series.MKV"});
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    mode_t mask = umask(0);
    umask(mask);
    // The finished file must have the normal creation mode, 0666 minus the umask.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "an ordinary file, not mkstemp's 0600";
    EXPECT_EQ(probe(path, "codec_name,width,height,nb_read_frames"), "ffv1,31,17,5\n");
    // FFV1 is lossless, so the decoded bytes must match the input exactly.
    EXPECT_TRUE(decodeRgb(path) == expected) << "decoded frames differ";
}

TEST(VideoEncoder, Mp4IsH264WithOddSidesCroppedAndColoursClose) {
    TempDir dir;
    const std::string path = dir.file("series.mp4");
    const int w = 33, h = 33;
    VideoWriter video;
    std::string error;
    ASSERT_TRUE(openVideo(video, path, w, h, 25, error)) << error;
    // 33 is rounded down to the even 32 on both sides, which drops the white last column and row.
    EXPECT_EQ(video.encodedWidth, 32);
    EXPECT_EQ(video.encodedHeight, 32);
    std::vector<std::vector<uint8_t>> frames;
    for (int i = 0; i < 5; ++i) {
        frames.push_back(quadrantFrame(w, h, i));
        ASSERT_TRUE(addVideoFrame(video, frames.back().data(), error)) << error;
    }
    ASSERT_TRUE(finishVideo(video, error)) << error;
    // The expected values follow ffprobe's field order, with pix_fmt last, not the order
    // requested.
    EXPECT_EQ(probe(path, "codec_name,pix_fmt,width,height,nb_read_frames"), "h264,32,32,yuv420p,5\n");
    const std::string decoded = decodeRgb(path);
    ASSERT_EQ(decoded.size(), 5u * 32 * 32 * 3);
    // Quadrant centres (away from chroma edges), no white from the cropped
    // column or row anywhere.
    for (int i = 0; i < 5; ++i)
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Only pixels 4 to 11 inside each 16-pixel quadrant are compared, keeping away
                // from colour blending at quadrant edges.
                if (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11) continue;
                for (int c = 0; c < 3; ++c) {
                    // The input rows are 33 pixels wide and the decoded rows 32, so each side is
                    // indexed with its own stride.
                    int want = frames[i][(static_cast<size_t>(y) * w + x) * 3 + c];
                    int got = static_cast<uint8_t>(decoded[((static_cast<size_t>(i) * 32 + y) * 32 + x) * 3 + c]);
                    ASSERT_NEAR(got, want, 15) << "frame " << i << " at " << x << "," << y << " channel " << c;
                }
            }
}

// Memory must not grow with the length of the video: the encoder gets
// frames in, packets must come out after at most a fixed number of them.
TEST(VideoEncoder, HoldsAtMostAFixedNumberOfFrames) {
    TempDir dir;
    const std::vector<uint8_t> frame = noiseFrame(64, 64, 9);
    for (const char* name : {"held.mp4", "held.mkv"}) {
        VideoWriter video;
        std::string error;
        ASSERT_TRUE(openVideo(video, dir.file(name), 64, 64, 10, error)) << error;
        int mostHeld = 0;
        // Three times the bound gives the encoder room to exceed it if it buffered without limit.
        for (int i = 0; i < 3 * videoFramesHeldAtMost; ++i) {
            ASSERT_TRUE(addVideoFrame(video, frame.data(), error)) << error;
            // Frames added but not yet written out as packets are what the encoder holds at this
            // moment.
            mostHeld = std::max(mostHeld, video.framesWritten - video.packetsWritten);
        }
        EXPECT_LE(mostHeld, videoFramesHeldAtMost) << name;
        ASSERT_TRUE(finishVideo(video, error)) << error;
    }
}

TEST(VideoEncoder, RefusesBadRequestsWithAClearErrorAndNoFile) {
    TempDir dir;
    struct Case {
        std::string path;
        int width, height, fps;
        std::string says;
    } cases[] = {
        {dir.file("a.avi"), 8, 8, 10, ".mp4 or .mkv"},
        {dir.file("mp4"), 8, 8, 10, ".mp4 or .mkv"},
        {dir.file("a.mp4"), 1, 8, 10, "frame size 1x8"},
        {dir.file("a.mkv"), 0, 8, 10, "frame size 0x8"},
        {dir.file("a.mkv"), 8, 8, 0, "frame rate"},
        {dir.file("missing/a.mkv"), 8, 8, 10, "No such file or directory"},
    };
    for (const Case& c : cases) {
        VideoWriter video;
        std::string error;
        // Each bad request must fail with the "could not write video" prefix for its path, give
        // the specific reason, and leave video.state empty.
        EXPECT_FALSE(openVideo(video, c.path, c.width, c.height, c.fps, error)) << c.path;
        EXPECT_EQ(error.rfind("could not write video " + c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(video.state);
    }
    std::string error;
    VideoWriter closed;
    // A writer that was never opened refuses frames and finishing.
    EXPECT_FALSE(addVideoFrame(closed, nullptr, error));
    EXPECT_FALSE(finishVideo(closed, error));
    EXPECT_TRUE(folderEntries(dir.path).empty());
}

TEST(VideoEncoder, AnUnfinishedOrFailedVideoLeavesNoFile) {
    TempDir dir;
    std::vector<uint8_t> frame = noiseFrame(64, 64, 5);
    {
        VideoWriter video;
        std::string error;
        ASSERT_TRUE(openVideo(video, dir.file("dropped.mkv"), 64, 64, 10, error)) << error;
        ASSERT_TRUE(addVideoFrame(video, frame.data(), error)) << error;
        EXPECT_EQ(folderEntries(dir.path).size(), 1u);  // the temporary file
    }
    // Leaving scope without finishVideo removes the temporary file.
    EXPECT_TRUE(folderEntries(dir.path).empty());

    // A full disk, simulated by a file size limit in a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
        // child.
        signal(SIGXFSZ, SIG_IGN);
        // 64 * 64 * 3 = 12288 bytes per frame, so the second frame already passes the 16 KiB
        // limit.
        rlimit limit{16 * 1024, 16 * 1024};  // each noise frame is 12 kB and does not compress
        setrlimit(RLIMIT_FSIZE, &limit);
        VideoWriter video;
        std::string error;
        bool ok = openVideo(video, dir.file("full.mkv"), 64, 64, 10, error);
        for (int i = 0; i < 5 && ok; ++i) ok = addVideoFrame(video, frame.data(), error);
        if (ok) ok = finishVideo(video, error);
        // 0 means success, 3 a failure reported with the expected prefix, and 4 a failure with any
        // other message.
        _exit(ok ? 0 : error.rfind("could not write video ", 0) == 0 ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The write must fail with the proper message and leave neither the video nor its temporary.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    EXPECT_TRUE(folderEntries(dir.path).empty());
}
