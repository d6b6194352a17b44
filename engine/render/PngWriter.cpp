/*
 * Encodes an RGBA picture as a PNG entirely in memory, then puts it on disk in one go. WritePng
 * filters the rows, deflates them in a single call, wraps the result in header, data and end
 * chunks, and writes a temporary file that is renamed over the target. Each failure returns
 * through Fail, and a temporary file that was opened is removed first.
 */
#include "engine/render/PngWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace eng {

namespace {

// Most significant byte first, as PNG requires: 540 becomes 00 00 02 1C.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// A chunk is length, type, data and the CRC of type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    // The length counts the data alone, while the CRC starts at the type, hence the remembered
    // offset.
    PutU32(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(4 + size));
    PutU32(out, static_cast<uint32_t>(crc));
}

// Rows of filter type 1 (each byte minus the one three bytes to its left): flat areas turn
// into runs of zeros that the fastest deflate level still packs well.
std::vector<uint8_t> FilteredRows(const uint8_t* rgba, int w, int h, int pitch) {
    // One filter byte leads each row, so a width of 540 takes 1621 bytes.
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(w);
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y) {
        // Stepping by `pitch` skips any padding at the end of a source row.
        const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* dst = raw.data() + static_cast<size_t>(y) * rowBytes;
        *dst++ = 1;
        // Starts again at zero for each row, since the first pixel has no left neighbour.
        uint8_t left[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x, src += 4) {
            for (int c = 0; c < 3; ++c) {
                *dst++ = static_cast<uint8_t>(src[c] - left[c]);
                // Keeps the source value, not the difference. Values 250, 250, 4 are stored as
                // 250, 0, 10, the last wrapping modulo 256.
                left[c] = src[c];
            }
        }
    }
    return raw;
}

// Always returns false, so callers can report and return in one statement; `error` may be null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, int pitch,
              std::string* error) {
    if (width <= 0 || height <= 0) return Fail(error, "empty picture");
    const std::vector<uint8_t> raw = FilteredRows(rgba, width, height, pitch);

    // Run-length matching only: the filtered rows are mostly runs, and it is several times
    // faster than searching for longer matches.
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
        return Fail(error, "compression failed");
    // Room for the worst case lets one deflate call with Z_FINISH consume all the input; any
    // status but Z_STREAM_END is a failure.
    std::vector<uint8_t> packed(deflateBound(&z, static_cast<uLong>(raw.size())));
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const int status = deflate(&z, Z_FINISH);
    const size_t packedSize = z.total_out;
    deflateEnd(&z);
    // Checked after deflateEnd, so the stream is released on this path too.
    if (status != Z_STREAM_END) return Fail(error, "compression failed");

    std::vector<uint8_t> file;
    // The signature, header chunk and remaining chunk framing take 57 bytes, so 64 spares a
    // reallocation.
    file.reserve(packedSize + 64);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    file.insert(file.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filtered, no interlace
    PutChunk(file, "IHDR", header.data(), header.size());
    PutChunk(file, "IDAT", packed.data(), packedSize);
    PutChunk(file, "IEND", nullptr, 0);

    // Placed beside the target, so the rename stays within one directory.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Fail(error, std::strerror(errno));
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The call comes before `&& ok` so that it runs even after a short write; the same order below
    // ensures the file is closed.
    ok = (std::fflush(f) == 0) && ok;
    // Saved before fclose can overwrite it; EIO is reported if it is zero.
    const int writeErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return Fail(error, std::strerror(writeErrno ? writeErrno : EIO));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved because remove may change errno.
        const int e = errno;
        std::remove(temp.c_str());
        return Fail(error, std::strerror(e));
    }
    return true;
}

}  // namespace eng
