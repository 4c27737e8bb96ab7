// Tests on a data file's path that never open anything but regular files:
// opening a named pipe blocks until a writer comes, a device may never end.
#pragma once

#include <string>

// True when the path names a regular file (links followed) that can be read.
// Folders, pipes, devices and sockets are no readable files.
bool fileExists(const std::string& path);

// For a path naming a pipe, device or socket: prints "file <path> is no
// regular file: not opened" and returns true. Missing paths, folders and
// regular files pass silently (false).
bool refuseSpecialFile(const std::string& path);
