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

// What a large array of data (a raster, an envelope) may take: the memory
// available less a reserve for the graphics driver and the program's own
// work (compiling shaders, threads' stacks), so that a scene filling the
// memory ends in messages, not in a crash inside the driver afterwards. -1
// when nothing is known.
int64_t memoryForDataBytes();
