// The object that carries the test programs' precompiled headers.
#include "tests/support/precompiled.h"
