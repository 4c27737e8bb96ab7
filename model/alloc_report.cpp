#include "model/alloc_report.h"

#include <cstdio>

void reportAllocationFailure(AllocatedKind kind) {
    std::printf("%s", kind == AllocatedKind::floats ? "error in malloc 1D float" : "error in malloc 1D int");
    std::fflush(stdout);
}
