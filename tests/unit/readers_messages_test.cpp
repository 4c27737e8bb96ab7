/*
 * Tests the message channel. With no sink set, emitMessage prints its formatted text to standard
 * output exactly as given and adds nothing between pieces. With a sink set, each piece reaches the
 * sink with its kind, and standard output stays empty. CollectedMessages installs a collecting
 * sink for its own lifetime. standardOutputOf points the stdout descriptor at a temporary file
 * while the given code runs, then reads that file back.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "model/messages.h"
#include "readers/raster_reader.h"

namespace {

// Collects every message for the life of the object, then puts the previous
// sink back.
struct CollectedMessages {
    std::vector<std::pair<MessageKind, std::string>> messages;
    MessageSink previous;

    CollectedMessages() {
        previous = setMessageSink([this](MessageKind kind, const std::string& text) {
            messages.emplace_back(kind, text);
        });
    }
    // Puts back the sink that was active before, so later tests see the channel as it was.
    ~CollectedMessages() { setMessageSink(std::move(previous)); }
};

// What standard output receives while `emit` runs.
template <class Emit>
std::string standardOutputOf(Emit emit) {
    // Flushes first, so text buffered earlier is not caught in the capture.
    std::fflush(stdout);
    FILE* capture = std::tmpfile();
    const int saved = dup(fileno(stdout));
    dup2(fileno(capture), fileno(stdout));
    emit();
    // Flushes again before restoring stdout, so bytes still buffered land in the capture and not
    // on the terminal.
    std::fflush(stdout);
    dup2(saved, fileno(stdout));
    close(saved);
    std::string text;
    std::rewind(capture);
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

}  // namespace

TEST(Messages, WithoutASinkTheBytesGoToStandardOutputAsPrinted) {
    const std::string printed = standardOutputOf([] {
        emitMessage(MessageKind::Note, "reading %d features", 3);
        emitMessage(MessageKind::Note, ".");
        emitMessage(MessageKind::Problem, "file %s holds no raster band\n", "a.tif");
    });
    // The three pieces join with no separator: "reading 3 features" + "." + the problem line.
    EXPECT_EQ(printed, "reading 3 features.file a.tif holds no raster band\n");
}

TEST(Messages, ASinkReceivesEveryPieceWithItsKindAndNothingReachesStandardOutput) {
    std::vector<std::pair<MessageKind, std::string>> messages;
    const std::string printed = standardOutputOf([&] {
        CollectedMessages collected;
        FloatArray values;
        RasterPlacement placement;
        readGridRaster("no/such/raster.tif", values, placement);
        // Copied while still in scope, because the destructor at the closing brace restores the
        // previous sink.
        messages = collected.messages;
    });
    EXPECT_EQ(printed, "");
    ASSERT_EQ(messages.size(), 2u);
    // The path comes first, as a Note ending in a newline. The open failure follows as a Problem
    // with no trailing newline.
    EXPECT_EQ(messages[0], std::make_pair(MessageKind::Note, std::string("no/such/raster.tif\n")));
    EXPECT_EQ(messages[1].first, MessageKind::Problem);
    EXPECT_EQ(messages[1].second, "file no/such/raster.tif could not be opened by GDAL. Please check filepaths!");
}
