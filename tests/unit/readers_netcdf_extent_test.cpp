/*
 * Tests netcdfExtent and netcdfRecordsInFile. For the classic, 64-bit offset and CDF5 fixtures,
 * the extent is known and the fixed part plus records times record size equals the file size. A
 * netCDF-4 fixture gives an unknown extent. The second test fills the fields by hand to check that
 * records past the file's byte length are not counted.
 */
#include <string>

#include <gtest/gtest.h>
#include <netcdf.h>

#include "readers/netcdf_extent.h"
#include "tests/support/mesh_result_fixtures.h"

namespace {

NetcdfExtent extentOf(const std::string& path) {
    int ncid = -1;
    // EXPECT rather than ASSERT, because this helper returns a value. A failed open is reported
    // and the helper still runs.
    EXPECT_EQ(nc_open(path.c_str(), NC_NOWRITE, &ncid), NC_NOERR) << path;
    const NetcdfExtent extent = netcdfExtent(ncid, path);
    nc_close(ncid);
    return extent;
}

}  // namespace

TEST(NetcdfExtent, AClassicFileEndsWhereItsHeaderAndRecordsSay) {
    ASSERT_FALSE(meshResultFixtures().empty());
    const struct {
        const char* name;
        int64_t records;
    } cases[] = {{"sloped_bed_classic.nc", 3}, {"sloped_bed_64bit.nc", 3}, {"sloped_bed_cdf5.nc", 3},
                 {"one_record_variable.nc", 2}};
    for (const auto& c : cases) {
        const NetcdfExtent extent = extentOf(meshResultFixtures() + "/" + c.name);
        ASSERT_TRUE(extent.known) << c.name;
        EXPECT_EQ(extent.records, c.records) << c.name;
        // The library writes no free space: the bounds are the file's own layout.
        EXPECT_EQ(extent.fixedEnd + extent.records * extent.recordBytes, extent.fileBytes) << c.name;
        EXPECT_EQ(netcdfRecordsInFile(extent), c.records) << c.name;
    }
    EXPECT_EQ(extentOf(meshResultFixtures() + "/one_record_variable.nc").recordBytes, 6u);
    EXPECT_FALSE(extentOf(meshResultFixtures() + "/sloped_bed.nc").known) << "netCDF-4 files fail to open when cut";
}

TEST(NetcdfExtent, RecordsPastTheEndAreCutOff) {
    NetcdfExtent extent;
    extent.known = true;
    extent.fixedEnd = 1000;
    extent.recordBytes = 100;
    extent.records = 5;
    const struct {
        uint64_t fileBytes;
        int64_t inFile;
    } cases[] = {{1500, 5}, {1600, 5}, {1499, 4}, {1100, 1}, {1099, 0}, {1000, 0}, {400, 0}};
    for (const auto& c : cases) {
        extent.fileBytes = c.fileBytes;
        EXPECT_EQ(netcdfRecordsInFile(extent), c.inFile) << c.fileBytes;
    }
    extent.known = false;
    // When the extent is unknown, the declared record count comes back unchanged.
    EXPECT_EQ(netcdfRecordsInFile(extent), 5);
}
