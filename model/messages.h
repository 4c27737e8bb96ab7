// The console lines of the lower stages (readers, loading, geometry, output
// and the scene's parsing) pass through one place, so that a program can
// route them: the viewer prints them on standard output, vemo-render sends
// them to standard error or drops them, tests collect them.
#pragma once

#include <functional>
#include <string>

enum class MessageKind {
    Note,     // reading as it goes: raster paths, size lines, progress marks
    Problem,  // something that cannot be used as given
};

// Receives each message exactly as it would be printed: a whole line with its
// "\n", or a piece of one (progress marks, a line a later message ends).
using MessageSink = std::function<void(MessageKind kind, const std::string& text)>;

// Formats like printf and hands the text to the sink. Without a sink (the
// default) the text goes to standard output, flushed at once. Any thread may
// emit; messages reach the sink one at a time, never interleaved.
void emitMessage(MessageKind kind, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Puts sink in place (an empty one restores standard output) and returns the
// sink it replaces. A sink must not emit messages itself.
MessageSink setMessageSink(MessageSink sink);

// While one is alive, messages emitted on the thread that made it are
// dropped. Work done ahead of need (a step read before it is shown) says
// nothing: what it finds is said when the work is done for real, at the
// moment it concerns.
struct ThreadMessagesDropped {
    ThreadMessagesDropped();
    ~ThreadMessagesDropped();
    ThreadMessagesDropped(const ThreadMessagesDropped&) = delete;
    ThreadMessagesDropped& operator=(const ThreadMessagesDropped&) = delete;
    bool before;
};
