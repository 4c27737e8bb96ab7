// How much memory this process can still be given: the least of the
// machine's available memory and the room left under an address-space limit.
#pragma once

#include <cstdint>

// Bytes this process can still allocate and use, or -1 when neither figure
// can be had (then nothing is known to stand in the way). Never more than
// the cap below.
int64_t availableMemoryBytes();

// Caps what availableMemoryBytes reports at bytes; a negative value lifts the
// cap. Every memory check of the program meets the cap as it would meet a
// machine that small, which is how tests drive them.
void capAvailableMemory(int64_t bytes);
