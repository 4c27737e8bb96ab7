#include "output/video_encoder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "model/numbers.h"
#include "output/temporary_file.h"

struct VideoEncoderState {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* toYuv = nullptr;  // H.264 only; FFV1 frames are reordered by hand
    std::string temporaryPath;
    bool fileOpen = false;
};

void VideoEncoderStateRelease::operator()(VideoEncoderState* state) const {
    if (!state) return;
    if (state->fileOpen) avio_closep(&state->format->pb);
    avformat_free_context(state->format);
    avcodec_free_context(&state->codec);
    av_frame_free(&state->frame);
    av_packet_free(&state->packet);
    sws_freeContext(state->toYuv);
    // Whatever is left at this point is unfinished.
    if (!state->temporaryPath.empty()) {
        unlink(state->temporaryPath.c_str());
        settleTemporary(state->temporaryPath);
    }
    delete state;
}

namespace {

std::string ffmpegMessage(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string lowerSuffix(const std::string& path) {
    size_t dot = path.rfind('.');
    size_t slash = path.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return lowerCase(path.substr(dot));
}

// Sends one frame (or the end of the stream, frame = nullptr) and writes out
// every packet the encoder has ready.
int encodeAndWrite(VideoWriter& video, AVFrame* frame) {
    VideoEncoderState& s = *video.state;
    int status = avcodec_send_frame(s.codec, frame);
    if (status < 0) return status;
    while ((status = avcodec_receive_packet(s.codec, s.packet)) >= 0) {
        av_packet_rescale_ts(s.packet, s.codec->time_base, s.stream->time_base);
        s.packet->stream_index = s.stream->index;
        status = av_interleaved_write_frame(s.format, s.packet);
        if (status < 0) return status;
        ++video.packetsWritten;
    }
    return status == AVERROR(EAGAIN) || status == AVERROR_EOF ? 0 : status;
}

bool fail(VideoWriter& video, std::string& error, const std::string& why) {
    error = "could not write video " + video.path + ": " + why;
    abandonVideo(video);
    return false;
}

}  // namespace

bool openVideo(VideoWriter& video, const std::string& path, int width, int height, int fps,
               std::string& error) {
    abandonVideo(video);
    video.path = path;
    const std::string suffix = lowerSuffix(path);
    const bool h264 = suffix == ".mp4";
    if (!h264 && suffix != ".mkv") return fail(video, error, "the name must end in .mp4 or .mkv");
    const int minimum = h264 ? 2 : 1;
    if (width < minimum || height < minimum || width > 16384 || height > 16384)
        return fail(video, error, "frame size " + std::to_string(width) + "x" + std::to_string(height) +
                                      " is outside " + std::to_string(minimum) + "..16384");
    if (fps < 1 || fps > 1000) return fail(video, error, "frame rate must be 1..1000");

    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* encoder = h264 ? avcodec_find_encoder_by_name("libx264")
                                  : avcodec_find_encoder(AV_CODEC_ID_FFV1);
    if (!encoder)
        return fail(video, error, std::string("this FFmpeg has no ") +
                                      (h264 ? "H.264 encoder (libx264)" : "FFV1 encoder"));

    video.width = width;
    video.height = height;
    video.encodedWidth = h264 ? width & ~1 : width;
    video.encodedHeight = h264 ? height & ~1 : height;
    video.state.reset(new VideoEncoderState);
    VideoEncoderState& s = *video.state;

    std::string why;
    const int fd = createTemporaryBeside(path, s.temporaryPath, why);
    if (fd < 0) return fail(video, error, why);
    close(fd);  // FFmpeg opens it again by name
    video.temporaryPath = s.temporaryPath;

    int status = avformat_alloc_output_context2(&s.format, nullptr, h264 ? "mp4" : "matroska",
                                                s.temporaryPath.c_str());
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    s.codec = avcodec_alloc_context3(encoder);
    s.frame = av_frame_alloc();
    s.packet = av_packet_alloc();
    s.stream = avformat_new_stream(s.format, nullptr);
    if (!s.codec || !s.frame || !s.packet || !s.stream) return fail(video, error, "out of memory");

    s.codec->width = video.encodedWidth;
    s.codec->height = video.encodedHeight;
    s.codec->time_base = AVRational{1, fps};
    s.codec->framerate = AVRational{fps, 1};
    s.codec->thread_count = 0;
    if (h264) {
        // Every frame x264 holds is a full picture with planes of its own
        // (about 60 MB at 4000 x 4000), and it holds its look-ahead, a queue
        // before the look-ahead thread and one per frame thread: the
        // preset's 30-frame look-ahead and threads by core count made memory
        // grow over the first 36 frames on 2 cores, more on larger machines.
        // A 10-frame look-ahead, no queue (the same bytes out) and two
        // threads hold at most 12 (videoFramesHeldAtMost). The thread count
        // also shapes the bitstream: fixing it makes a part's video the same
        // bytes on any machine.
        s.codec->thread_count = 2;
        s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
        // swscale's default RGB to YUV matrix is BT.601 in limited range; say
        // so in the stream, or players may assume BT.709.
        s.codec->colorspace = AVCOL_SPC_SMPTE170M;
        s.codec->color_range = AVCOL_RANGE_MPEG;
        av_opt_set(s.codec->priv_data, "preset", "fast", 0);
        av_opt_set(s.codec->priv_data, "crf", "18", 0);
        av_opt_set(s.codec->priv_data, "rc-lookahead", "10", 0);
        av_opt_set(s.codec->priv_data, "x264-params", "sync-lookahead=0", 0);
        s.toYuv = sws_getContext(video.encodedWidth, video.encodedHeight, AV_PIX_FMT_RGB24,
                                 video.encodedWidth, video.encodedHeight, AV_PIX_FMT_YUV420P,
                                 SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (!s.toYuv) return fail(video, error, "no RGB to yuv420p conversion");
    } else {
        // FFV1's only 8-bit RGB input: bytes b, g, r, unused.
        s.codec->pix_fmt = AV_PIX_FMT_BGR0;
    }
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    status = avcodec_open2(s.codec, encoder, nullptr);
    if (status < 0) return fail(video, error, "cannot open the encoder: " + ffmpegMessage(status));
    status = avcodec_parameters_from_context(s.stream->codecpar, s.codec);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    s.stream->time_base = s.codec->time_base;
    s.stream->avg_frame_rate = s.codec->framerate;

    s.frame->format = s.codec->pix_fmt;
    s.frame->width = s.codec->width;
    s.frame->height = s.codec->height;
    status = av_frame_get_buffer(s.frame, 0);
    if (status < 0) return fail(video, error, ffmpegMessage(status));

    status = avio_open(&s.format->pb, s.temporaryPath.c_str(), AVIO_FLAG_WRITE);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    s.fileOpen = true;
    status = avformat_write_header(s.format, nullptr);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    return true;
}

bool addVideoFrame(VideoWriter& video, const uint8_t* rgbRows, std::string& error) {
    if (!video.state) {
        error = "could not write video: it is not open";
        return false;
    }
    VideoEncoderState& s = *video.state;
    int status = av_frame_make_writable(s.frame);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    const int rowBytes = video.width * 3;
    if (s.toYuv) {
        // The cropped frame is the top-left part: same rows, shorter.
        const uint8_t* source[1] = {rgbRows};
        const int stride[1] = {rowBytes};
        sws_scale(s.toYuv, source, stride, 0, video.encodedHeight, s.frame->data, s.frame->linesize);
    } else {
        for (int y = 0; y < video.height; ++y) {
            const uint8_t* row = rgbRows + static_cast<size_t>(y) * rowBytes;
            uint8_t* out = s.frame->data[0] + static_cast<ptrdiff_t>(y) * s.frame->linesize[0];
            for (int x = 0; x < video.width; ++x, out += 4) {
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
                out[3] = 0;
            }
        }
    }
    s.frame->pts = video.framesWritten;
    status = encodeAndWrite(video, s.frame);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    ++video.framesWritten;
    return true;
}

bool finishVideo(VideoWriter& video, std::string& error) {
    if (!video.state) {
        error = "could not write video: it is not open";
        return false;
    }
    VideoEncoderState& s = *video.state;
    int status = encodeAndWrite(video, nullptr);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    status = av_write_trailer(s.format);
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    // avio buffers, and closing does not report a failed last write: flush
    // and look at the error first.
    avio_flush(s.format->pb);
    if (s.format->pb->error < 0) return fail(video, error, ffmpegMessage(s.format->pb->error));
    status = avio_closep(&s.format->pb);
    s.fileOpen = false;
    if (status < 0) return fail(video, error, ffmpegMessage(status));
    if (std::rename(s.temporaryPath.c_str(), video.path.c_str()) != 0)
        return fail(video, error, std::strerror(errno));
    settleTemporary(s.temporaryPath);
    s.temporaryPath.clear();
    abandonVideo(video);
    return true;
}

void abandonVideo(VideoWriter& video) {
    video = VideoWriter{};
}
