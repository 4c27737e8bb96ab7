// The lower stages' console messages, collected in a test in place of
// standard output.
#pragma once

#include <string>
#include <vector>

#include "model/messages.h"

// For its life, every message goes here instead of to the sink in place
// before; that sink is put back when the capture goes away. Captures nest.
struct MessageCapture {
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // Exactly the bytes standard output would have received.
    const std::string& text() const { return collected; }
    // The text split at each "\n" (without it); an unfinished last line is
    // kept, an empty text gives no lines.
    std::vector<std::string> lines() const;
    // The text so far, and starts collecting afresh.
    std::string take();

    std::string collected;
    MessageSink previous;
};
