/*
 * Lays out the frame label and then draws it. layoutFrameLabel breaks the text with textLines into
 * a room that starts at the image width less two margins. Whenever the box would reach a furniture
 * piece in the right two thirds of the image, it narrows that room and breaks the text again,
 * until nothing narrows it further. drawFrameLabel takes that layout, darkens the box from the
 * image's top-left corner, and blends each line's coverage mask in white.
 */
#include "geometry/frame_label.h"

#include <algorithm>

#include "geometry/text_lines.h"

namespace {

// At factor 2 the text is 32 pixels per em and the margin is 12 pixels.
int textSize(int factor) { return 16 * factor; }
int labelMargin(int factor) { return 6 * factor; }

}  // namespace

FrameLabelLayout layoutFrameLabel(const Font& font, const std::string& text, int factor, int imageWidth,
                                  int imageHeight, const std::vector<PixelBox>& furniture) {
    FrameLabelLayout layout;
    const int size = textSize(factor), margin = labelMargin(factor), gap = furnitureMargin(factor);
    auto measure = [&](const std::string& line) { return rasterText(font, line, size).width; };
    // The line height comes from rasterising an empty string, so it does not depend on the label's
    // own text.
    layout.lineHeight = rasterText(font, "", size).height;
    // The inner max keeps a zero line height from dividing by zero, and the outer max keeps at
    // least one line even in an image shorter than two margins.
    const size_t maxLines = static_cast<size_t>(std::max(1, (imageHeight - 2 * margin) / std::max(1, layout.lineHeight)));
    int room = imageWidth - 2 * margin;  // for the text
    // Each round that narrows the room keeps clear of one more piece, for
    // good: at most one round per piece and a last one.
    for (size_t round = 0; round <= furniture.size(); ++round) {
        layout.lines = textLines(text, room, maxLines, measure);
        int widest = 0;
        for (const std::string& line : layout.lines) widest = std::max(widest, measure(line));
        // The box is never wider than the room plus margins, even when a single word is wider than
        // the room, and never wider than the image.
        layout.box.width = std::clamp(std::min(widest, room) + 2 * margin, 0, imageWidth);
        layout.box.height =
            std::clamp(static_cast<int>(layout.lines.size()) * layout.lineHeight + 2 * margin, 0, imageHeight);
        int narrower = room;
        for (const PixelBox& piece : furniture) {
            // A piece counts only if it starts at or right of a third of the width (in 64-bit, so
            // 3 x left cannot overflow), is not empty, and overlaps the box's rows.
            const bool beside = 3LL * piece.left >= imageWidth && piece.top < layout.box.height &&
                                piece.top + piece.height > 0 && piece.width > 0 && piece.height > 0;
            // For example, a piece at left 700 with factor 1 leaves room 700 - gap - 12. Room only
            // ever shrinks, and never below 1.
            if (beside && piece.left - gap < layout.box.width)
                narrower = std::min(narrower, std::max(1, piece.left - gap - 2 * margin));
        }
        // Room is unchanged, so the last break already clears every piece and the loop ends.
        if (narrower == room) break;
        room = narrower;
    }
    return layout;
}

void drawFrameLabel(uint8_t* rgb, int width, int height, const Font& font, const std::string& text, int factor,
                    const std::vector<PixelBox>& furniture) {
    const FrameLabelLayout layout = layoutFrameLabel(font, text, factor, width, height, furniture);
    const PixelBox& box = layout.box;
    for (int y = 0; y < box.height; ++y) {
        uint8_t* row = rgb + static_cast<size_t>(y) * width * 3;
        // Each pixel is three bytes, so the box's rows are box.width x 3 bytes, each divided by 4.
        for (int x = 0; x < box.width * 3; ++x) row[x] = static_cast<uint8_t>(row[x] / 4);
    }
    const int margin = labelMargin(factor);
    for (size_t k = 0; k < layout.lines.size(); ++k) {
        const TextMask mask = rasterText(font, layout.lines[k], textSize(factor));
        const int top = margin + static_cast<int>(k) * layout.lineHeight;
        // The text is clipped to the image's height and to the box's width, so a long word never
        // spills past the box.
        for (int y = 0; y < mask.height && top + y < height; ++y) {
            uint8_t* row = rgb + static_cast<size_t>(top + y) * width * 3;
            for (int x = 0; x < mask.width && x + margin < box.width; ++x) {
                const int a = mask.coverage[static_cast<size_t>(y) * mask.width + x];
                uint8_t* p = row + 3 * (x + margin);
                // This blends towards white by coverage a. At a = 0 the pixel is unchanged and at
                // a = 255 it is white; with p = 40 and a = 128 it gives (5080 + 32640) / 255 =
                // 147.
                for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * (255 - a) + 255 * a) / 255);
            }
        }
    }
}
