/*
 * Prints one of two fixed allocation-failure messages, chosen by kind, without a newline.
 */
#include "model/alloc_report.h"
#include "model/messages.h"

#include <cstdio>

void reportAllocationFailure(AllocatedKind kind) {
    emitMessage(MessageKind::Problem, "%s",
                kind == AllocatedKind::floats ? "error in malloc 1D float" : "error in malloc 1D int");
}
