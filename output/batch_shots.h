// Batch shots: every GeoTIFF of a folder rendered in place of the last grid.
#pragma once

#include <string>
#include <vector>

#include "app/layers.h"

// Names (without folder) of the entries of a folder that are not folders, in
// the order the system lists them; empty when the folder cannot be listed.
std::vector<std::string> listFiles(std::string folder);

struct TifName {
    std::string listed;  // as on disk: the file is opened under this name
    std::string kept;    // lower case: printed and used for the image name
};

// The names whose lower-case form ends in "tif", in order.
std::vector<TifName> keptTifNames(const std::vector<std::string>& names);

// Frees the last grid's values and GL buffers and puts a fresh grid for the
// folder's file in its place, keeping its display switches. Needs a grid.
GridLayer& replaceLastGrid(const TifDirSource& source, const std::string& listedName);

// Renders each GeoTIFF of the source's folder from the current view and
// writes "<outDir>/shot_<name>.png" per file.
void renderTifDir(TifDirSource source, std::string outDir);
