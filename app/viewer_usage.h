// What vemo-viewer answers to --help, --version and --list-keys, given as its
// only argument; any other argument is a scene file.
#pragma once

#include <optional>
#include <string>

// The text to print for argument, or nothing when it names a scene file.
std::optional<std::string> commandLineAnswer(const std::string& argument);
