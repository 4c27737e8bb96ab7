// How much memory this process can still be given: the least of the
// machine's available memory and the room left under an address-space limit.
#pragma once

#include <cstdint>

// Bytes this process can still allocate and use, or -1 when neither figure
// can be had (then nothing is known to stand in the way).
int64_t availableMemoryBytes();
