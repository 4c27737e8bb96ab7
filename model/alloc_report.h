// The one report of an allocation that failed, as every reader and builder
// words it: "error in malloc 1D float" or "... int", without a line end.
#pragma once

enum class AllocatedKind { floats, ints };

void reportAllocationFailure(AllocatedKind kind);
