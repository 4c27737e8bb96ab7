// A small text file written whole or not at all.
#pragma once

#include <string>

// Writes text under a temporary name beside path and renames it to path when
// complete. False with "could not write <path>: <why>" in error.
bool writeWholeTextFile(const std::string& path, const std::string& text, std::string& error);
