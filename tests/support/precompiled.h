// Headers nearly every test file includes, compiled once for all test
// programs (the test framework alone takes most of a test file's compile
// time). Only headers from outside the project: a change to the project's
// own headers must not rebuild them.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gdal_priv.h>
#include <gtest/gtest.h>
