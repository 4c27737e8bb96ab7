// A series of rendered frames written as one video file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct VideoEncoderState;  // FFmpeg objects, in video_encoder.cpp
struct VideoEncoderStateRelease {
    void operator()(VideoEncoderState* state) const;
};

// An open video. Moving it moves the open file; dropping it without
// finishVideo closes and deletes the temporary file (nothing appears under
// `path`).
struct VideoWriter {
    std::string path;            // the final name, given to openVideo
    std::string temporaryPath;   // ".<name>.tmp-XXXXXX" beside it, until finished
    int width = 0;               // of the frames given to addVideoFrame
    int height = 0;
    int encodedWidth = 0;        // of the frames in the file (see openVideo)
    int encodedHeight = 0;
    int framesWritten = 0;       // given to addVideoFrame
    int packetsWritten = 0;      // encoded frames in the file so far
    std::unique_ptr<VideoEncoderState, VideoEncoderStateRelease> state;
};

// The most frames the encoder keeps between addVideoFrame and the file
// (H.264's look-ahead, B-frames and frame threads; FFV1 keeps none). Each
// is a full picture plus the encoder's own planes of it, so this bounds the
// video's memory whatever the number of frames.
constexpr int videoFramesHeldAtMost = 12;

// Opens a video of width x height frames at `fps` frames per second
// (1 .. 1000), the codec chosen by the lower-case suffix of `path`:
//  - ".mp4": H.264 (libx264, CRF 18) in yuv420p, what players expect.
//    yuv420p needs even sides: an odd width or height is cropped by one,
//    dropping the rightmost column or the bottom row of every frame
//    (encodedWidth/encodedHeight say so); frames must be at least 2 x 2.
//  - ".mkv": FFV1 lossless RGB (bgr0 input): decodes to the exact frames.
// The file is written under temporaryPath in the target's folder.
// On failure (other suffix, bad size or rate, encoder missing from this
// FFmpeg, folder not writable) returns false, sets a one-line `error` and
// leaves no file behind. Sets FFmpeg's log level to errors only.
bool openVideo(VideoWriter& video, const std::string& path, int width, int height, int fps,
               std::string& error);

// Encodes one frame: width * height * 3 bytes, interleaved RGB, rows
// top-down, no padding. On failure (e.g. the disk is full) the video is
// abandoned (see abandonVideo) and false returned with `error` set.
bool addVideoFrame(VideoWriter& video, const uint8_t* rgbRows, std::string& error);

// Flushes the encoder, writes the trailer, closes the file and renames it to
// `path` (replacing an older file). On failure nothing stays under either
// name. The writer is empty afterwards either way.
bool finishVideo(VideoWriter& video, std::string& error);

// Closes and deletes the unfinished file; the writer is empty afterwards.
void abandonVideo(VideoWriter& video);
