// Fuzz target: the scene file's text handling. The input is written as a
// scene file and parsed from scratch; every word also goes through the word
// conversions, which are checked against their definitions.
//
// Paths in the text name nothing that exists (the working directory is an
// empty scratch folder), so no reader runs: inputs whose file words do name an
// existing file (say /etc/passwd) are skipped, since a vector source that is
// no vector data ends the program by design.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "loading/scene_loading.h"
#include "model/context.h"
#include "scene/scene_lines.h"
#include "scene/scene_parser.h"
#include "scene/scene_words.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The context a scene file was loaded into by the case that runs.
ViewerContext loaded;

std::string scenePath;

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The words of a line that the parser hands to a reader.
bool namesExistingFile(const std::vector<std::string>& words) {
    const std::string& keyword = words[0];
    const size_t count = words.size();
    if ((keyword == "grid" || keyword == "vector") && count >= 5) return exists(words[1]);
    if (keyword == "mesh" && count >= 5) {
        for (const char* extension : {".node", ".ele", ".edge", ".poly"})
            if (exists(words[1] + extension)) return true;
        return false;
    }
    if (keyword == "vector_field" && count >= 8)
        return exists(words[1]) || exists(words[2]) || exists(words[3]);
    return false;
}

bool isHexForm(const std::string& word) {
    size_t p = 0;
    while (p < word.size() && (word[p] == ' ' || (word[p] >= '\t' && word[p] <= '\r'))) ++p;
    if (p < word.size() && (word[p] == '+' || word[p] == '-')) ++p;
    return p + 1 < word.size() && word[p] == '0' && (word[p + 1] == 'x' || word[p + 1] == 'X');
}

void checkConversions(const std::string& word) {
    const double number = numberOf(word);
    // The C library reads the same numbers, apart from the hex forms that the
    // scene file does not have and a second sign after a '+'.
    if (!isHexForm(word) && word.find('\0') == std::string::npos) {
        const double reference = std::strtod(word.c_str(), nullptr);
        FUZZ_CHECK(sameValue(number, reference), "numberOf(\"%s\") = %g, strtod gives %g", word.c_str(),
                   number, reference);
    }

    const float component = colorComponent(word);
    FUZZ_CHECK(component >= 0.0f && component <= 1.0f, "colorComponent(\"%s\") = %g", word.c_str(),
               component);

    const double angle = angleOf(word);
    FUZZ_CHECK(std::isnan(angle) || std::fabs(angle) < 360.0, "angleOf(\"%s\") = %g", word.c_str(), angle);
    FUZZ_CHECK(std::isnan(angle) == !std::isfinite(number), "angleOf(\"%s\") = %g for %g", word.c_str(),
               angle, number);

    const int size = windowSizeOf(word);
    double expected = std::isnan(number) ? 0 : std::trunc(number);
    if (expected > INT32_MAX) expected = INT32_MAX;
    if (expected < INT32_MIN) expected = INT32_MIN;
    FUZZ_CHECK(size == expected, "windowSizeOf(\"%s\") = %d", word.c_str(), size);

    FUZZ_CHECK(sampleStepOf(word) >= 1u, "sampleStepOf(\"%s\") is 0", word.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Relative paths in the text resolve inside an empty folder; the scene
    // file itself sits in a folder of its own beside it.
    const std::string empty = scratchFolder() + "/cwd";
    const std::string files = scratchFolder() + "/files";
    if (mkdir(empty.c_str(), 0700) != 0 || mkdir(files.c_str(), 0700) != 0 || chdir(empty.c_str()) != 0) {
        std::perror("scratch folder");
        std::abort();
    }
    scenePath = files + "/scene.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    writeFileBytes(scenePath, data, size);

    const std::vector<std::string> lines = readSceneLines(scenePath);
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('#') == std::string::npos &&
                       line.find('\t') == std::string::npos,
                   "kept line \"%s\"", line.c_str());
        const std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        if (namesExistingFile(words)) return -1;  // -1: libFuzzer keeps it out of the corpus
        for (const std::string& word : words) checkConversions(word);
    }

    loaded = ViewerContext{};
    SceneDescription scene = parseSceneFile(scenePath);
    loadScene(scene, loaded);

    // Nothing the text names exists, so no layer can have been made.
    FUZZ_CHECK(loaded.layers.grids.empty() && loaded.layers.meshes.empty() && loaded.layers.vectors.empty() && loaded.layers.vectorFields.empty(),
               "layers from files that do not exist");
    for (const TifDirSource& source : loaded.layers.tifDirs)
        for (float c : source.color) FUZZ_CHECK(c >= 0.0f && c <= 1.0f, "tif_dir colour %g", c);
    FUZZ_CHECK(std::isnan(loaded.camera.heading) || std::fabs(loaded.camera.heading) < 360.0, "heading %g", loaded.camera.heading);
    FUZZ_CHECK(std::isnan(loaded.camera.pitch) || std::fabs(loaded.camera.pitch) < 360.0, "pitch %g", loaded.camera.pitch);
    loaded = ViewerContext{};
    return 0;
}
