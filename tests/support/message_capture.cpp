/*
 * Each capture installs a sink that appends message text to collected and keeps the old sink,
 * which the destructor puts back; lines splits that text and take empties it.
 */
#include "tests/support/message_capture.h"

#include <utility>

MessageCapture::MessageCapture() {
    previous = setMessageSink([this](MessageKind, const std::string& text) { collected += text; });
}

MessageCapture::~MessageCapture() { setMessageSink(std::move(previous)); }

std::vector<std::string> MessageCapture::lines() const {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < collected.size()) {
        size_t end = collected.find('\n', start);
        if (end == std::string::npos) end = collected.size();
        result.push_back(collected.substr(start, end - start));
        // Stepping past the newline means a trailing "\n" adds no empty last line.
        start = end + 1;
    }
    return result;
}

std::string MessageCapture::take() { return std::exchange(collected, std::string()); }
