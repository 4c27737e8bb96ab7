// Fuzz target: the opt-in style lines of the scene file and colour files in
// the color-relief text format. The first byte picks the layer kind a style
// line styles; the rest is both a scene line and a colour file. Checks that
// every parsed value lies in its documented range, that errors name their
// line, and that a colour table resolves over any range.
#include <cmath>
#include <cstdint>
#include <string>

#include "readers/colour_file.h"
#include "scene/scene_lines.h"
#include "scene/scene_style.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const StyleTarget target = static_cast<StyleTarget>(data[0] % 6);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    for (const std::string& line : sceneLinesOf(text)) {
        const std::vector<std::string> words = splitWords(line);
        if (words.empty() || !isStyleKeyword(words[0])) continue;
        const StyleResult result = parseStyleLine(line, 7, target);
        FUZZ_CHECK(result.line.has_value() != !result.error.empty(), "value and error for \"%s\"",
                   line.c_str());
        if (!result.line) {
            FUZZ_CHECK(result.error.rfind("scene line 7: ", 0) == 0, "error \"%s\"", result.error.c_str());
            continue;
        }
        const StyleLine& style = *result.line;
        switch (style.kind) {
        case StyleKind::Ramp:
            FUZZ_CHECK(style.rampName.empty() != style.rampFile.empty(), "ramp name and file");
            break;
        case StyleKind::Mode:
            FUZZ_CHECK(style.mode >= 0 && style.mode <= 6, "mode %d", style.mode);
            break;
        case StyleKind::Arrows:
            FUZZ_CHECK(style.arrowScale > 0, "arrow scale %g", style.arrowScale);
            break;
        case StyleKind::Light:
            FUZZ_CHECK(std::isfinite(style.azimuth) && style.altitude >= 0 && style.altitude <= 90,
                       "light %g %g", style.azimuth, style.altitude);
            break;
        case StyleKind::Exaggerate:
            FUZZ_CHECK(style.exaggeration > 0, "exaggeration %g", style.exaggeration);
            break;
        case StyleKind::Label:
            break;
        }
    }

    const ColourFileResult colours = parseColourText(text, "fuzz.txt");
    FUZZ_CHECK(colours.table.has_value() != !colours.error.empty(), "colour table and error");
    if (colours.table) {
        FUZZ_CHECK(colours.table->entries.size() >= 2, "%zu entries", colours.table->entries.size());
        // Any range resolves, the empty and the enormous one included.
        for (double range : {0.0, 1.0, 1e300}) {
            const ColourRamp ramp = resolveColourTable(*colours.table, -range, range);
            (void)ramp;
        }
    }
    return 0;
}
