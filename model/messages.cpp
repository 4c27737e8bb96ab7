/*
 * Routes printf-formatted messages to one replaceable sink under a mutex. A per-thread flag
 * silences a thread for as long as a ThreadMessagesDropped lives on it.
 */
#include "model/messages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {

std::mutex sinkMutex;
MessageSink currentSink;
thread_local bool droppedOnThisThread = false;

// Measures on a copy first, because vsnprintf consumes the list, then formats into a buffer one
// byte longer for the terminator. A zero length or an encoding error gives an empty string.
std::string formatted(const char* format, va_list arguments) {
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) return std::string();
    std::vector<char> text(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, arguments);
    return std::string(text.data(), static_cast<size_t>(length));
}

}  // namespace

void emitMessage(MessageKind kind, const char* format, ...) {
    // The flag is checked before formatting, so dropped messages cost nothing.
    if (droppedOnThisThread) return;
    va_list arguments;
    va_start(arguments, format);
    const std::string text = formatted(format, arguments);
    va_end(arguments);
    // The sink is called with the lock held, which keeps messages whole. A sink that emitted would
    // wait on this same lock.
    std::lock_guard<std::mutex> lock(sinkMutex);
    if (currentSink) {
        currentSink(kind, text);
        return;
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

MessageSink setMessageSink(MessageSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex);
    MessageSink previous = std::move(currentSink);
    currentSink = std::move(sink);
    return previous;
}

// Saves the flag it overrides, so nested guards restore the outer state.
ThreadMessagesDropped::ThreadMessagesDropped() : before(droppedOnThisThread) { droppedOnThisThread = true; }

ThreadMessagesDropped::~ThreadMessagesDropped() { droppedOnThisThread = before; }
