/*
 * Writes an RGB image as a PNG file through a temporary file beside the target. writePng checks
 * the image, and with Keep whether the target exists. It then creates the temporary, wraps it in a
 * buffered stream, and encodes either on this thread with libspng or in strips on several threads.
 * It then checks the stream, closes it and publishes the temporary under the final name. On
 * failure it removes the temporary and prints one line.
 */
#include "output/png_encoder.h"

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include <spng.h>
#include <unistd.h>

#include "output/png_parallel.h"
#include "output/temporary_file.h"

namespace {

int filterChoice(PngFilter filter) {
    switch (filter) {
        case PngFilter::Up: return SPNG_FILTER_CHOICE_UP;
        case PngFilter::Adaptive: return SPNG_FILTER_CHOICE_ALL;
        case PngFilter::None: return SPNG_FILTER_CHOICE_NONE;
        case PngFilter::Sub: return SPNG_FILTER_CHOICE_SUB;
        case PngFilter::Paeth: return SPNG_FILTER_CHOICE_PAETH;
    }
    // A value outside the enum falls back to the Up filter.
    return SPNG_FILTER_CHOICE_UP;
}

std::string encodeRows(spng_ctx* ctx, const RgbRows& image) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> scratch;
    for (int y = 0; y < image.height; ++y) {
        // For a planar image, each row is interleaved into scratch first. On the last row libspng
        // may return SPNG_EOI, which counts as success only there.
        int status = spng_encode_row(ctx, interleavedRow(image, y, scratch), rowBytes);
        if (status != 0 && !(status == SPNG_EOI && y == image.height - 1))
            return spng_strerror(status);
    }
    return "";
}

// Writes the PNG to an open stream on this thread; "" on success, else why not.
std::string encodeWithSpng(FILE* file, const RgbRows& image, const PngWriteOptions& options) {
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) return "out of memory";
    spng_ihdr header{};
    header.width = static_cast<uint32_t>(image.width);
    header.height = static_cast<uint32_t>(image.height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    // Each setup step runs only if the one before succeeded. The progressive flag lets encodeRows
    // supply the rows afterwards, and the context is freed on every path once it exists.
    int status = spng_set_png_file(ctx, file);
    if (!status) status = spng_set_ihdr(ctx, &header);
    if (!status) status = spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, options.zlibLevel);
    if (!status) status = spng_set_option(ctx, SPNG_FILTER_CHOICE, filterChoice(options.filter));
    if (!status)
        status = spng_encode_image(ctx, nullptr, 0, SPNG_FMT_PNG,
                                   SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE);
    std::string why = status ? spng_strerror(status) : encodeRows(ctx, image);
    spng_ctx_free(ctx);
    return why;
}

// Moves the finished temporary file to its final name.
std::string publish(const std::string& temporary, const std::string& path, ExistingImage existing) {
    if (existing == ExistingImage::Replace) {
        // rename() replaces an existing target; if it fails, its errno text becomes the reason.
        if (std::rename(temporary.c_str(), path.c_str()) != 0) return std::strerror(errno);
        return "";
    }
    // link() fails with EEXIST instead of replacing, atomically, on every
    // local file system; the temporary name is removed afterwards.
    if (link(temporary.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return "file exists, not replaced";
        return std::strerror(errno);
    }
    // After a successful link both names refer to the file, so removing the temporary name leaves
    // it only under path.
    unlink(temporary.c_str());
    return "";
}

}  // namespace

bool writePng(const std::string& path, const RgbRows& image, const PngWriteOptions& options) {
    std::string why;
    const bool hasRows =
        image.interleaved || (image.red && image.green && image.blue);
    // A zero size or missing pixel data fails before any file is created.
    if (image.width < 1 || image.height < 1 || !hasRows) why = "empty image";
    // This check only saves the work of encoding; it is the link in publish that refuses an
    // existing file.
    if (why.empty() && options.existing == ExistingImage::Keep && access(path.c_str(), F_OK) == 0)
        why = "file exists, not replaced";

    std::string temporary;
    const int fd = why.empty() ? createTemporaryBeside(path, temporary, why) : -1;
    if (fd >= 0) {
        FILE* file = fdopen(fd, "wb");
        if (!file) {
            why = std::strerror(errno);
            close(fd);
        } else {
            // The 1 MiB buffer turns the many small chunk writes into large ones. It is declared
            // in this block, so it lives until fclose.
            std::vector<char> buffer(1 << 20);
            setvbuf(file, buffer.data(), _IOFBF, buffer.size());
            // errno is cleared so that an errno value read after a stream error comes from this
            // write and not an earlier call.
            errno = 0;
            // hardware_concurrency may return 0, and the image is then encoded on this thread
            // alone.
            const int threads = options.threads > 0 ? options.threads
                                                    : static_cast<int>(std::thread::hardware_concurrency());
            why = threads > 1 ? encodePngInStrips(file, image, options, threads)
                              : encodeWithSpng(file, image, options);
            if (why.empty() && std::fflush(file) != 0) why = std::strerror(errno);
            // The encoders report only "i/o error" or nothing; the stream knows the cause.
            if (std::ferror(file)) why = errno ? std::strerror(errno) : "write error";
            if (std::fclose(file) != 0 && why.empty()) why = std::strerror(errno);
        }
        // Only a file that was fully written, flushed and closed is moved to its final name.
        if (why.empty()) why = publish(temporary, path, options.existing);
        // Any failure, including a refused publish, removes the temporary file.
        if (!why.empty()) unlink(temporary.c_str());
        settleTemporary(temporary);
    }
    if (why.empty()) return true;
    // With messages null the failure prints nothing, and only the false result reports it.
    if (options.messages) {
        std::fprintf(options.messages, "%scould not write image %s: %s\n",
                     options.messagePrefix ? options.messagePrefix : "", path.c_str(), why.c_str());
        std::fflush(options.messages);
    }
    return false;
}
