// Feeds every file of the folders named on the command line to a fuzz
// target, as libFuzzer does when it replays a corpus, so the seed corpus and
// the crash reproducers run in the normal test builds without clang.
// Usage: replay <folder>... ; the first folder must hold at least one file,
// the others may be missing or empty. The target's console output is
// dropped; the name of each input goes to stderr before it runs, so a crash
// names its input.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

static std::vector<fs::path> filesOf(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file()) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [more folders]\n", argv[0]);
        return 2;
    }
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        std::fflush(stdout);
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
    LLVMFuzzerInitialize(&argc, &argv);

    size_t replayed = 0;
    for (int a = 1; a < argc; ++a) {
        const std::vector<fs::path> files = filesOf(argv[a]);
        if (a == 1 && files.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[a]);
            return 1;
        }
        for (const fs::path& file : files) {
            std::fprintf(stderr, "%s\n", file.c_str());
            std::ifstream in(file, std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
    }
    std::fprintf(stderr, "replayed %zu inputs\n", replayed);
    std::fflush(stdout);
    return 0;
}
