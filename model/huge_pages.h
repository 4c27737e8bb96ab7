// A hint for large fresh arrays: first-touch page faults, one per 4 KiB page,
// cost more than filling them (the more so under virtualisation); transparent
// huge pages cut them 512-fold. No memory or content changes hands.
#pragma once

#include <cstddef>

void adviseHugePages(const void* data, size_t bytes);
