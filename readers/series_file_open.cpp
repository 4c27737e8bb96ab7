/*
 * Opens a series file read-only through GDAL, with messages held back and folder listing off for
 * that single open.
 */
#include "readers/series_file_open.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_priv.h>

GDALDataset* openSeriesFile(const std::string& path) {
    GDALAllRegister();
    const char* option = "GDAL_DISABLE_READDIR_ON_OPEN";
    const std::string saved = CPLGetThreadLocalConfigOption(option, "");
    CPLSetThreadLocalConfigOption(option, "TRUE");
    CPLPushErrorHandler(CPLQuietErrorHandler);
    GDALDataset* dataset = GDALDataset::FromHandle(GDALOpen(path.c_str(), GA_ReadOnly));
    CPLPopErrorHandler();
    // Restores the earlier thread-local value, or unsets it when it was empty.
    CPLSetThreadLocalConfigOption(option, saved.empty() ? nullptr : saved.c_str());
    return dataset;
}
