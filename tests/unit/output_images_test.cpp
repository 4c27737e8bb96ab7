/*
 * Checks the two steps that turn viewport tiles into a saved screenshot: placeTile copies packed
 * RGB tiles into three separate colour planes, and writePngRgb saves those planes as an 8-bit RGB
 * PNG. Each result is checked by reading it back: the planes directly, and the PNG through GDAL.
 * The last test captures the message printed when the target cannot be written.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include <sys/stat.h>

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include "output/screenshot.h"
#include "tests/support/message_capture.h"
#include "tests/support/test_support.h"

// Tile pixel (x, g) of tile (a, b) encodes its own position so that the
// assembled image can be checked pixel by pixel.
static std::vector<uint8_t> makeTile(int w, int h, int a, int b) {
    // Packed RGB with no row padding: w * h pixels of 3 bytes each, with the size computed in
    // size_t.
    std::vector<uint8_t> tile(static_cast<size_t>(w) * h * 3);
    for (int g = 0; g < h; ++g)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &tile[(static_cast<size_t>(g) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(g);
            // The blue byte identifies the tile as a * 16 + b, which stays unique only while a and
            // b are below 16; the test uses k = 4.
            p[2] = static_cast<uint8_t>(a * 16 + b);
        }
    return tile;
}

TEST(PlaceTile, TurnsBottomUpTilesIntoATopDownImage) {
    // Rows of 15 bytes are not 4-byte aligned, so any alignment padding assumed inside placeTile
    // would shift every pixel after the first row.
    const int w = 5, h = 3, k = 4;  // 3 * w is not a multiple of 4
    const int imageW = k * w, imageH = k * h;
    std::vector<uint8_t> red(imageW * imageH), green(imageW * imageH), blue(imageW * imageH);
    for (int a = 0; a < k; ++a)
        for (int b = 0; b < k; ++b)
            placeTile(makeTile(w, h, a, b).data(), w, h, a, b, k, red.data(), green.data(), blue.data());
    // Inverts the expected placement: tile column a runs left to right, tile row b runs bottom to
    // top, and so does row g inside each tile. With w = 5, h = 3, k = 4, image pixel (7, 0) gives
    // a = 1, x = 2, b = 3, g = 2.
    for (int Y = 0; Y < imageH; ++Y)
        for (int X = 0; X < imageW; ++X) {
            int a = X / w, x = X % w;
            int b = k - 1 - Y / h, g = h - 1 - Y % h;
            size_t i = static_cast<size_t>(Y) * imageW + X;
            ASSERT_EQ(red[i], x) << X << "," << Y;
            ASSERT_EQ(green[i], g) << X << "," << Y;
            ASSERT_EQ(blue[i], a * 16 + b) << X << "," << Y;
        }
    // The tile drawn at viewport origin (0, 0) is the bottom-left block.
    EXPECT_EQ(blue[static_cast<size_t>(imageH - 1) * imageW], 0);
}

TEST(WritePngRgb, WritesAnEightBitRgbPng) {
    TempDir dir;
    const int w = 7, h = 3;
    std::vector<uint8_t> r(w * h), g(w * h), b(w * h);
    for (int i = 0; i < w * h; ++i) {
        r[i] = static_cast<uint8_t>(i);
        g[i] = static_cast<uint8_t>(100 + i);
        b[i] = static_cast<uint8_t>(255 - i);
    }
    std::string path = dir.file("image.png");
    // The three planes are separate w * h arrays, one per band.
    ASSERT_TRUE(writePngRgb(path, r.data(), g.data(), b.data(), w, h));
    GDALDataset* ds = static_cast<GDALDataset*>(GDALOpen(path.c_str(), GA_ReadOnly));
    ASSERT_NE(ds, nullptr);
    EXPECT_STREQ(ds->GetDriver()->GetDescription(), "PNG");
    ASSERT_EQ(ds->GetRasterCount(), 3);
    EXPECT_EQ(ds->GetRasterXSize(), w);
    EXPECT_EQ(ds->GetRasterYSize(), h);
    // Band 1 must hold red, band 2 green and band 3 blue, each read back unchanged.
    const std::vector<uint8_t>* planes[3] = {&r, &g, &b};
    for (int band = 0; band < 3; ++band) {
        EXPECT_EQ(ds->GetRasterBand(band + 1)->GetRasterDataType(), GDT_Byte);
        std::vector<uint8_t> read(w * h);
        ASSERT_EQ(ds->GetRasterBand(band + 1)->RasterIO(GF_Read, 0, 0, w, h, read.data(), w, h,
                                                        GDT_Byte, 0, 0, nullptr),
                  CE_None);
        EXPECT_EQ(read, *planes[band]) << "band " << band + 1;
    }
    GDALClose(ds);
}

TEST(WritePngRgb, UnwritablePathIsReportedByName) {
    uint8_t pixel = 0;
    MessageCapture messages;
    // Writing fails because the folder does not exist.
    EXPECT_FALSE(writePngRgb("/nonexistent-folder/x.png", &pixel, &pixel, &pixel, 1, 1));
    // The whole captured text, trailing newline included, must be exactly this one line.
    EXPECT_EQ(messages.text(), "could not write image /nonexistent-folder/x.png\n");
}
