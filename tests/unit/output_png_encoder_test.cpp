/*
 * Tests writePng, the PNG encoder, by decoding its files through GDAL. It covers interleaved and
 * planar input, every filter on one or several threads, and the Keep and Replace rules for an
 * existing file. It also covers bad targets, empty images and a full disk. Besides the pixels, the
 * tests check the file mode, the IDAT chunk count and that no temporary file is left in the
 * folder. Messages go to a FILE the test rewinds and reads back.
 */
#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "output/png_encoder.h"
#include "tests/support/test_support.h"

namespace {

// Every pixel differs from its neighbours, so a swapped channel, row or
// column shows.
std::vector<uint8_t> patternImage(int width, int height) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            // Values wrap modulo 256, but neighbouring pixels still differ in at least one channel
            // for the sizes used here.
            p[0] = static_cast<uint8_t>(x * 7 + y);
            p[1] = static_cast<uint8_t>(y * 13 + 1);
            p[2] = static_cast<uint8_t>(x * y + 200);
        }
    return rgb;
}

// Returns an empty vector if GDAL cannot open the file or it is not three byte bands, so a
// comparison with the expected pixels fails. width and height are still set when only the band
// check fails.
std::vector<uint8_t> readThroughGdal(const std::string& path, int& width, int& height) {
    GDALAllRegister();
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    if (!ds) return {};
    width = ds->GetRasterXSize();
    height = ds->GetRasterYSize();
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // Reads all three bands at once into interleaved RGB: 3 bytes between pixels, 3 * width bytes
    // between rows, and 1 byte between bands.
    bool ok = ds->GetRasterCount() == 3 && ds->GetRasterBand(1)->GetRasterDataType() == GDT_Byte &&
              ds->RasterIO(GF_Read, 0, 0, width, height, rgb.data(), width, height, GDT_Byte, 3,
                           nullptr, 3, 3L * width, 1, nullptr) == CE_None;
    GDALClose(ds);
    return ok ? rgb : std::vector<uint8_t>{};
}

// Counts IDAT chunks by walking the chunk list. It returns -1 if the file cannot be opened.
int idatChunks(const std::string& path) {
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return -1;
    int count = 0;
    unsigned char head[8];
    // Skips the 8-byte PNG signature, so each read then lands on a chunk header of length and
    // type.
    fseek(file, 8, SEEK_SET);
    while (fread(head, 1, 8, file) == 8) {
        // The chunk length is stored big-endian in the first 4 header bytes.
        long length = (long(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
        if (std::string(reinterpret_cast<char*>(head + 4), 4) == "IDAT") ++count;
        // Skips the chunk data plus its 4-byte CRC to reach the next header. The loop ends when a
        // header cannot be read in full.
        if (fseek(file, length + 4, SEEK_CUR) != 0) break;
    }
    fclose(file);
    return count;
}

// Lists every name except "." and "..", so hidden temporary files are counted too.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(dir);
    }
    return names;
}

PngWriteOptions options(ExistingImage existing, FILE* messages) {
    PngWriteOptions o;
    o.existing = existing;
    o.messages = messages;
    return o;
}

// Reads from the current position to the end, which is why each caller rewinds its tmpfile first.
std::string readAll(FILE* file) {
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return text;
}

}  // namespace

TEST(WritePng, InterleavedAndPlanarRowsReadBackThroughGdalUnchanged) {
    TempDir dir;
    const int w = 37, h = 23;
    std::vector<uint8_t> rgb = patternImage(w, h);
    std::vector<uint8_t> r(w * h), g(w * h), b(w * h);
    for (int i = 0; i < w * h; ++i) {
        r[i] = rgb[3 * i];
        g[i] = rgb[3 * i + 1];
        b[i] = rgb[3 * i + 2];
    }
    RgbRows interleaved{w, h, rgb.data()};
    RgbRows planar{w, h, nullptr, r.data(), g.data(), b.data()};
    // Both layouts describe the same pixels, so both must decode to the same interleaved bytes.
    for (const RgbRows& rows : {interleaved, planar}) {
        std::string path = dir.file(rows.interleaved ? "interleaved.png" : "planar.png");
        ASSERT_TRUE(writePng(path, rows));
        int readW = 0, readH = 0;
        EXPECT_EQ(readThroughGdal(path, readW, readH), rgb) << path;
        EXPECT_EQ(readW, w);
        EXPECT_EQ(readH, h);
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        // umask can only be read by setting it, so the mask is set to 0 and then restored. The
        // file must then have the normal creation mode 0666 minus the mask.
        mode_t mask = umask(0);
        umask(mask);
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
    }
    // Exactly the two images: a temporary file left behind, hidden or not, would make the count
    // higher.
    EXPECT_EQ(folderEntries(dir.path).size(), 2u);  // no temporary left
}

// Over 1 MiB, so that several threads cut it into strips (the last one
// shorter) whose deflate pieces must join into one valid stream.
TEST(WritePng, EveryFilterOnOneOrSeveralThreadsGivesTheSamePixels) {
    TempDir dir;
    const int w = 1100, h = 1000;
    std::vector<uint8_t> rgb = patternImage(w, h);
    const PngFilter all[] = {PngFilter::Up, PngFilter::Adaptive, PngFilter::None, PngFilter::Sub,
                             PngFilter::Paeth};
    for (int threads : {1, 3})
        for (PngFilter filter : all) {
            // On one thread only Up and Adaptive are tried; all five filters run with three
            // threads.
            if (threads == 1 && filter != PngFilter::Up && filter != PngFilter::Adaptive) continue;
            PngWriteOptions options;
            options.threads = threads;
            options.filter = filter;
            const std::string path = dir.file("image.png");
            ASSERT_TRUE(writePng(path, {w, h, rgb.data()}, options));
            int readW = 0, readH = 0;
            EXPECT_TRUE(readThroughGdal(path, readW, readH) == rgb)
                << threads << " threads, filter " << static_cast<int>(filter);
            if (threads > 1) {
                // Each strip written by a thread is expected to end up in at least one IDAT chunk
                // of its own.
                EXPECT_GE(idatChunks(path), 3) << "not cut into strips";
            }
        }
}

TEST(WritePng, KeepNeverTouchesAnExistingFileAndReplaceDoes) {
    TempDir dir;
    std::string path = dir.file("screenshot_1.png");
    std::vector<uint8_t> first = patternImage(5, 4), second(5 * 4 * 3, 9);
    // With Keep, the first write still succeeds because no file exists yet.
    ASSERT_TRUE(writePng(path, {5, 4, first.data()}, options(ExistingImage::Keep, nullptr)));

    FILE* messages = tmpfile();
    // The second write with Keep must fail, report the reason, and leave the first image's pixels
    // in place.
    EXPECT_FALSE(writePng(path, {5, 4, second.data()}, options(ExistingImage::Keep, messages)));
    rewind(messages);
    EXPECT_EQ(readAll(messages), "could not write image " + path + ": file exists, not replaced\n");
    fclose(messages);
    int w = 0, h = 0;
    EXPECT_EQ(readThroughGdal(path, w, h), first);

    // Replace overwrites the file, and afterwards the folder holds only that one name.
    ASSERT_TRUE(writePng(path, {5, 4, second.data()}, options(ExistingImage::Replace, nullptr)));
    EXPECT_EQ(readThroughGdal(path, w, h), second);
    EXPECT_EQ(folderEntries(dir.path), std::vector<std::string>{"screenshot_1.png"});
}

TEST(WritePng, BadTargetsAndEmptyImagesFailWithTheMessageAndLeaveNothing) {
    TempDir dir;
    std::vector<uint8_t> rgb = patternImage(4, 4);
    struct Case {
        std::string path;
        RgbRows rows;
    } cases[] = {
        {dir.file("missing/a.png"), {4, 4, rgb.data()}},
        {dir.file("zero.png"), {0, 4, rgb.data()}},
        {dir.file("no_rows.png"), {4, 4, nullptr, rgb.data(), nullptr, rgb.data()}},
    };
    // The three cases are a missing folder, zero width, and planar rows whose green plane is null.
    // Each must fail with a message starting with the path and leave no file behind.
    for (const Case& c : cases) {
        FILE* messages = tmpfile();
        EXPECT_FALSE(writePng(c.path, c.rows, options(ExistingImage::Replace, messages)));
        rewind(messages);
        // rfind with position 0 only matches at the start, so this checks that the message starts
        // with the prefix.
        EXPECT_EQ(readAll(messages).rfind("could not write image " + c.path + ": ", 0), 0u) << c.path;
        fclose(messages);
    }
    EXPECT_TRUE(folderEntries(dir.path).empty());
}

// A full disk, simulated by a file size limit in a child process: the write
// fails part-way, and neither the image nor its temporary file stays.
TEST(WritePng, AFullDiskLeavesNeitherImageNorTemporary) {
    TempDir dir;
    const std::string path = dir.file("shot_depth_001.tif.png");
    std::vector<uint8_t> noise(300 * 300 * 3);
    uint32_t state = 12345;
    // Pseudo-random bytes hardly compress, so the PNG stays near the raw 300 * 300 * 3 bytes.
    for (uint8_t& v : noise) v = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        // With SIGXFSZ ignored, a write past the size limit fails with EFBIG, which reads "File
        // too large", instead of killing the child.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64 * 1024, 64 * 1024};  // well under the ~270 kB the noise needs
        setrlimit(RLIMIT_FSIZE, &limit);
        FILE* messages = fdopen(pipeFds[1], "w");
        bool written = false;
        for (int threads : {1, 2}) {
            PngWriteOptions write = options(ExistingImage::Replace, messages);
            write.threads = threads;
            // Tries both the single-thread and the threaded path. The exit code is 3 only if every
            // attempt failed.
            written = writePng(path, {300, 300, noise.data()}, write) || written;
        }
        // _exit ends the child without running the test framework's exit handlers in the forked
        // copy.
        _exit(written ? 0 : 3);
    }
    close(pipeFds[1]);
    FILE* fromChild = fdopen(pipeFds[0], "r");
    // Reads until the pipe closes, which happens when the child exits.
    std::string message = readAll(fromChild);
    fclose(fromChild);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string line = "could not write image " + path + ": File too large\n";
    // One identical line per attempt, so exactly two lines.
    EXPECT_EQ(message, line + line);
    EXPECT_TRUE(folderEntries(dir.path).empty());
}
