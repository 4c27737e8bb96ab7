/*
 * Writes three separate byte planes as an 8-bit RGB PNG. It fills a three-band in-memory GDAL
 * dataset and then copies that dataset to the file through the PNG driver. A failure at any step
 * prints one message naming the file and returns false.
 */
#include <cstdio>

#include <gdal_priv.h>

#include "output/screenshot.h"
#include "model/messages.h"

bool writePngRgb(std::string fileName, const uint8_t* red, const uint8_t* green,
                 const uint8_t* blue, int width, int height) {
    // Drivers are registered on every call, so the lookups below do not depend on anything else
    // having registered them first.
    GDALAllRegister();
    GDALDriver* memDriver = GetGDALDriverManager()->GetDriverByName("MEM");
    GDALDriver* pngDriver = GetGDALDriverManager()->GetDriverByName("PNG");
    if (!memDriver || !pngDriver) {
        emitMessage(MessageKind::Problem, "could not write image %s: GDAL has no MEM or PNG driver\n",
                    fileName.c_str());
        return false;
    }
    // The empty name gives an unnamed in-memory dataset of width x height with three byte bands; a
    // null result is reported as out of memory.
    GDALDataset* image = memDriver->Create("", width, height, 3, GDT_Byte, nullptr);
    if (!image) {
        emitMessage(MessageKind::Problem, "could not write image %s: out of memory\n", fileName.c_str());
        return false;
    }
    const uint8_t* planes[3] = {red, green, blue};
    bool ok = true;
    // Bands are numbered from 1, so plane 0 (red) goes to band 1; the loop stops at the first band
    // whose write fails, leaving ok false.
    for (int band = 0; band < 3 && ok; ++band) {
        // Zero pixel and line spacing mean packed rows of width bytes; RasterIO takes a non-const
        // buffer even for GF_Write, hence the const_cast.
        CPLErr err = image->GetRasterBand(band + 1)->RasterIO(
            GF_Write, 0, 0, width, height, const_cast<uint8_t*>(planes[band]), width, height,
            GDT_Byte, 0, 0, nullptr);
        ok = err == CE_None;
    }
    char** options = CSLSetNameValue(nullptr, "ZLEVEL", "5");
    // The copy is skipped when a band failed, so a failed band is reported the same way as a
    // failed copy.
    GDALDataset* png = ok ? pngDriver->CreateCopy(fileName.c_str(), image, FALSE, options, nullptr, nullptr)
                          : nullptr;
    // The memory dataset and the option list are freed on both paths, before the result is
    // reported.
    if (png) GDALClose(png);
    GDALClose(image);
    CSLDestroy(options);
    if (!png) {
        emitMessage(MessageKind::Problem, "could not write image %s\n", fileName.c_str());
        return false;
    }
    return true;
}
