// Ctrl-C, SIGTERM and SIGHUP for vemo-render: the run stops between two
// frames, keeps the images already written, removes its temporary files and
// ends with 128 + the signal's number.
#pragma once

// Blocks the three signals in this thread and every thread made after it
// (call it first in main, before any thread exists) and waits for them on a
// thread of its own. The first signal is recorded for interruptSignal();
// a second one removes every live temporary file and ends the program at
// once with one line on standard error.
void watchInterrupts();

// The signal that asked the run to stop, 0 while none came.
int interruptSignal();

// "SIGINT", "SIGTERM", "SIGHUP" (others: "a signal").
const char* signalName(int signal);
