/*
 * Assembles read-back tiles of an enlarged view into top-down colour planes, and writes captured
 * screenshots as PNG. captureScreenshot captures the whole image, then hands it to
 * writeCapturedPng. writeCapturedPng wraps the interleaved RGB buffer for writePng, along with the
 * caller's rule for an existing file.
 */
#include "output/screenshot.h"

#include <cstdio>
#include <new>
#include <vector>

#include "output/image_capture.h"
#include "model/messages.h"

void placeTile(const uint8_t* tile, int tileWidth, int tileHeight, int a, int b, int factor,
               uint8_t* red, uint8_t* green, uint8_t* blue) {
    // The whole image is factor tiles wide, so each plane row holds factor * tileWidth bytes.
    const size_t imageWidth = static_cast<size_t>(factor) * tileWidth;
    for (int g = 0; g < tileHeight; ++g) {
        // Read-back rows run bottom-up, image rows top-down.
        size_t row = static_cast<size_t>(factor - 1 - b) * tileHeight + (tileHeight - 1 - g);
        size_t target = row * imageWidth + static_cast<size_t>(a) * tileWidth;
        // Tile rows are packed RGB: 3 bytes per pixel, no row padding.
        const uint8_t* source = tile + static_cast<size_t>(g) * tileWidth * 3;
        for (int x = 0; x < tileWidth; ++x) {
            red[target + x] = source[3 * x];
            green[target + x] = source[3 * x + 1];
            blue[target + x] = source[3 * x + 2];
        }
    }
}

bool captureScreenshot(ViewerContext& ctx, const std::string& fileName, int factor,
                       ExistingImage existing) {
    CapturedImage image;
    std::string error;
    // On a failed capture the reason arrives in error and nothing is written.
    if (!captureImage(ctx, factor, CaptureMethod::automatic, image, error)) {
        emitMessage(MessageKind::Problem, "could not write image %s: %s\n", fileName.c_str(), error.c_str());
        return false;
    }
    // The failure line from writing goes to standard output with no prefix.
    return writeCapturedPng(fileName, image, existing, stdout);
}

bool writeCapturedPng(const std::string& path, const CapturedImage& image, ExistingImage existing,
                      FILE* messages, const char* prefix) {
    RgbRows rows;
    rows.width = image.width;
    rows.height = image.height;
    // rows borrows image's buffer without copying it, so image must outlive the writePng call.
    rows.interleaved = image.rgb.data();
    PngWriteOptions options;
    options.existing = existing;
    options.messages = messages;
    options.messagePrefix = prefix;
    return writePng(path, rows, options);
}
