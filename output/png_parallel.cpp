#include "output/png_parallel.h"
#include "model/parallel_loop.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include <zlib.h>

namespace {

// A strip's deflate output ends with a sync flush (byte-aligned, not final),
// so strips concatenate into one raw deflate stream; the last ends the
// stream. Each strip is primed with the 32 KiB window of filtered bytes
// before it, so cutting costs almost no compression.
struct Strip {
    int firstRow = 0;
    int rows = 0;
    std::vector<uint8_t> deflated;
    uLong adler = 1;        // adler32 of the strip's filtered bytes
    z_off_t filteredBytes = 0;
    std::string error;
};

uint8_t paeth(int left, int up, int upLeft) {
    int p = left + up - upLeft;
    int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft);
}

// One filter type (0..4) applied to `row`; out gets the type byte and the
// filtered bytes. `prior` is the row above, or zeros for the first row.
void applyFilter(int type, const uint8_t* row, const uint8_t* prior, size_t length, uint8_t* out) {
    out[0] = static_cast<uint8_t>(type);
    uint8_t* filtered = out + 1;
    // One loop per type: the per-byte switch would cost more than the filter.
    switch (type) {
        case 0:
            std::memcpy(filtered, row, length);
            break;
        case 1:
            for (size_t i = 0; i < length; ++i) filtered[i] = static_cast<uint8_t>(row[i] - (i >= 3 ? row[i - 3] : 0));
            break;
        case 2:
            for (size_t i = 0; i < length; ++i) filtered[i] = static_cast<uint8_t>(row[i] - prior[i]);
            break;
        case 3:
            for (size_t i = 0; i < length; ++i)
                filtered[i] = static_cast<uint8_t>(row[i] - ((i >= 3 ? row[i - 3] : 0) + prior[i]) / 2);
            break;
        default:
            for (size_t i = 0; i < length; ++i)
                filtered[i] = static_cast<uint8_t>(
                    row[i] - paeth(i >= 3 ? row[i - 3] : 0, prior[i], i >= 3 ? prior[i - 3] : 0));
            break;
    }
}

// The filtered row as libpng's adaptive choice does it: the type whose bytes,
// read as signed, have the smallest sum of magnitudes.
void filterRow(PngFilter filter, const uint8_t* row, const uint8_t* prior, size_t length,
               std::vector<uint8_t>& out, std::vector<uint8_t>& trial) {
    switch (filter) {
        case PngFilter::None: applyFilter(0, row, prior, length, out.data()); return;
        case PngFilter::Sub: applyFilter(1, row, prior, length, out.data()); return;
        case PngFilter::Up: applyFilter(2, row, prior, length, out.data()); return;
        case PngFilter::Paeth: applyFilter(4, row, prior, length, out.data()); return;
        case PngFilter::Adaptive: break;
    }
    unsigned long best = ~0ul;
    for (int type = 0; type <= 4; ++type) {
        applyFilter(type, row, prior, length, trial.data());
        unsigned long sum = 0;
        for (size_t i = 1; i <= length; ++i) sum += static_cast<unsigned long>(std::abs(static_cast<int8_t>(trial[i])));
        if (sum < best) {
            best = sum;
            out.swap(trial);
        }
    }
}

void deflateStrip(const RgbRows& image, const PngWriteOptions& options, bool last, Strip& strip) {
    const size_t length = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> current, previous, line(length + 1), trial(length + 1);
    const std::vector<uint8_t> zeros(length, 0);
    z_stream zs{};
    if (deflateInit2(&zs, options.zlibLevel, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) {
        strip.error = "zlib could not start";
        return;
    }
    auto prior = [&](int y) {
        return y == 0 ? zeros.data() : interleavedRow(image, y - 1, previous);
    };
    // The dictionary: the filtered rows just before the strip, up to 32 KiB.
    if (strip.firstRow > 0) {
        const int dictionaryRows = static_cast<int>(std::min<size_t>(strip.firstRow, 32768 / (length + 1) + 1));
        std::vector<uint8_t> dictionary;
        for (int y = strip.firstRow - dictionaryRows; y < strip.firstRow; ++y) {
            filterRow(options.filter, interleavedRow(image, y, current), prior(y), length, line, trial);
            dictionary.insert(dictionary.end(), line.begin(), line.end());
        }
        const size_t keep = std::min<size_t>(dictionary.size(), 32768);
        deflateSetDictionary(&zs, dictionary.data() + dictionary.size() - keep, static_cast<uInt>(keep));
    }
    uint8_t out[1 << 16];
    int status = Z_OK;
    for (int y = strip.firstRow; y < strip.firstRow + strip.rows && status == Z_OK; ++y) {
        filterRow(options.filter, interleavedRow(image, y, current), prior(y), length, line, trial);
        strip.adler = adler32(strip.adler, line.data(), static_cast<uInt>(line.size()));
        strip.filteredBytes += static_cast<z_off_t>(line.size());
        const bool lastRow = y == strip.firstRow + strip.rows - 1;
        const int flush = !lastRow ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        zs.next_in = line.data();
        zs.avail_in = static_cast<uInt>(line.size());
        do {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            status = deflate(&zs, flush);
            if (status == Z_BUF_ERROR) status = Z_OK;  // nothing left to do: not an error
            strip.deflated.insert(strip.deflated.end(), out, out + (sizeof out - zs.avail_out));
        } while (zs.avail_out == 0 && status == Z_OK);
        if (status == Z_STREAM_END || (status == Z_OK && lastRow)) break;
    }
    if (status != Z_OK && status != Z_STREAM_END) strip.error = "zlib failed";
    deflateEnd(&zs);
}

void putBigEndian(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}

// One chunk from pieces of data; PNG chunks hold at most 2^31 - 1 bytes.
void writeChunk(FILE* file, const char* type, std::initializer_list<std::pair<const uint8_t*, size_t>> pieces) {
    size_t length = 0;
    for (auto piece : pieces) length += piece.second;
    uint8_t head[8];
    putBigEndian(head, static_cast<uint32_t>(length));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, head + 4, 4);
    std::fwrite(head, 1, 8, file);
    for (auto piece : pieces) {
        if (piece.second == 0) continue;
        crc = crc32(crc, piece.first, static_cast<uInt>(piece.second));
        std::fwrite(piece.first, 1, piece.second, file);
    }
    uint8_t tail[4];
    putBigEndian(tail, static_cast<uint32_t>(crc));
    std::fwrite(tail, 1, 4, file);
}

}  // namespace

const uint8_t* interleavedRow(const RgbRows& image, int y, std::vector<uint8_t>& scratch) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    if (image.interleaved) return image.interleaved + y * rowBytes;
    scratch.resize(rowBytes);
    const size_t offset = static_cast<size_t>(y) * image.width;
    for (int x = 0; x < image.width; ++x) {
        scratch[3 * x] = image.red[offset + x];
        scratch[3 * x + 1] = image.green[offset + x];
        scratch[3 * x + 2] = image.blue[offset + x];
    }
    return scratch.data();
}

std::string encodePngInStrips(FILE* file, const RgbRows& image, const PngWriteOptions& options,
                              int threads) {
    const size_t rowBytes = static_cast<size_t>(image.width) * 3 + 1;
    // A strip per thread would leave a core idle when one strip is slow (the
    // machine is shared); four per thread balance, a strip of at least 1 MiB
    // keeps the cut-off points rare, and at most 256 MiB keeps a strip's
    // output well inside one PNG chunk.
    threads = std::max(1, threads);
    const int minimumRows = static_cast<int>(std::max<size_t>(1, (1u << 20) / rowBytes));
    const int maximumRows = static_cast<int>(std::max<size_t>(1, (256u << 20) / rowBytes));
    const int rowsPerStrip = std::min(
        maximumRows, std::max(minimumRows, (image.height + 4 * threads - 1) / (4 * threads)));
    std::vector<Strip> strips;
    try {
        for (int row = 0; row < image.height; row += rowsPerStrip) {
            Strip strip;
            strip.firstRow = row;
            strip.rows = std::min(rowsPerStrip, image.height - row);
            strips.push_back(strip);
        }
    } catch (const std::bad_alloc&) {
        return "out of memory";
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < strips.size();) {
            try {
                deflateStrip(image, options, i + 1 == strips.size(), strips[i]);
            } catch (const std::bad_alloc&) {
                strips[i].error = "out of memory";
            }
        }
    };
    // Fewer threads than asked for: the ones running do it all.
    runParallel(std::min<int>(threads, static_cast<int>(strips.size())), [&work](int) { work(); });
    for (const Strip& strip : strips)
        if (!strip.error.empty()) return strip.error;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::fwrite(signature, 1, 8, file);
    uint8_t header[13] = {};
    putBigEndian(header, static_cast<uint32_t>(image.width));
    putBigEndian(header + 4, static_cast<uint32_t>(image.height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // RGB
    writeChunk(file, "IHDR", {{header, sizeof header}});

    // The zlib wrapper around the joined deflate data: a header whose level
    // hint matches deflate's own, and the adler32 of all filtered bytes.
    const int levelHint = options.zlibLevel < 2 ? 0 : options.zlibLevel < 6 ? 1 : options.zlibLevel == 6 ? 2 : 3;
    uint8_t zlibHeader[2] = {0x78, static_cast<uint8_t>(levelHint << 6)};
    zlibHeader[1] = static_cast<uint8_t>(zlibHeader[1] + 31 - (zlibHeader[0] * 256 + zlibHeader[1]) % 31);
    uLong adler = 1;
    for (const Strip& strip : strips) adler = adler32_combine(adler, strip.adler, strip.filteredBytes);
    uint8_t trailer[4];
    putBigEndian(trailer, static_cast<uint32_t>(adler));
    for (size_t i = 0; i < strips.size(); ++i) {
        const std::vector<uint8_t>& data = strips[i].deflated;
        const bool first = i == 0, last = i + 1 == strips.size();
        writeChunk(file, "IDAT", {{zlibHeader, first ? 2u : 0u}, {data.data(), data.size()},
                                  {trailer, last ? 4u : 0u}});
    }
    writeChunk(file, "IEND", {});
    return "";
}
