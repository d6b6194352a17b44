#include "engine/render/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>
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
void FilterRows(const uint8_t* rgba, int w, int pitch, int fromRow, int toRow, uint8_t* out) {
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(w);
    for (int y = fromRow; y < toRow; ++y) {
        const uint8_t* src = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        uint8_t* dst = out + static_cast<size_t>(y - fromRow) * rowBytes;
        *dst++ = 1;
        uint8_t left[3] = {0, 0, 0};
        for (int x = 0; x < w; ++x, src += 4) {
            for (int c = 0; c < 3; ++c) {
                *dst++ = static_cast<uint8_t>(src[c] - left[c]);
                left[c] = src[c];
            }
        }
    }
}

// A band of rows, filtered and deflated on its own: a raw deflate stream without history from
// the bands above, ended on a byte boundary (or, for the last band, with the final block) so
// that the bands joined make one stream.
struct Band {
    int fromRow = 0, toRow = 0;
    bool last = false;
    std::vector<uint8_t> packed;
    uLong adler = 1;
    size_t rawSize = 0;
    bool ok = false;
};

void PackBandOrThrow(const uint8_t* rgba, int w, int pitch, Band& band) {
    const size_t rowBytes = 1 + 3 * static_cast<size_t>(w);
    std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(band.toRow - band.fromRow));
    FilterRows(rgba, w, pitch, band.fromRow, band.toRow, raw.data());
    band.rawSize = raw.size();
    band.adler = adler32(1L, raw.data(), static_cast<uInt>(raw.size()));
    // Run-length matching only: the filtered rows are mostly runs, and it is several times
    // faster than searching for longer matches.
    z_stream z{};
    if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    // The bound covers a finished stream; a flushed one ends in an empty stored block instead.
    band.packed.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band.packed.data();
    z.avail_out = static_cast<uInt>(band.packed.size());
    const int status = deflate(&z, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = band.last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band.packed.resize(z.total_out);
    deflateEnd(&z);
}

// Runs on a thread of its own, where an exception would end the program: a band that cannot
// be packed (no memory) fails the picture instead.
void PackBand(const uint8_t* rgba, int w, int pitch, Band& band) {
    try {
        PackBandOrThrow(rgba, w, pitch, band);
    } catch (const std::exception&) {
        band.ok = false;
    }
}

// Eight bands whatever the machine, so that a picture's file is the same everywhere.
constexpr int kBands = 8;

// The zlib stream of the filtered picture: the bands packed side by side, one on this thread.
bool PackPicture(const uint8_t* rgba, int w, int h, int pitch, std::vector<uint8_t>& out) {
    const int n = std::min(kBands, h);
    std::vector<Band> bands(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        bands[i].fromRow = h * i / n;
        bands[i].toRow = h * (i + 1) / n;
        bands[i].last = i == n - 1;
    }
    std::vector<std::thread> helpers;
    for (int i = 1; i < n; ++i) {
        try {
            helpers.emplace_back(PackBand, rgba, w, pitch, std::ref(bands[i]));
        } catch (const std::system_error&) {
            PackBand(rgba, w, pitch, bands[i]);  // no thread to be had: packed here
        }
    }
    PackBand(rgba, w, pitch, bands[0]);
    for (std::thread& t : helpers)
        t.join();
    out.clear();
    out.push_back(0x78);  // deflate, 32 KB window
    out.push_back(0x01);  // fastest level; the header's check bits
    uLong adler = 1;
    for (const Band& b : bands) {
        if (!b.ok) return false;
        out.insert(out.end(), b.packed.begin(), b.packed.end());
        adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.rawSize));
    }
    PutU32(out, static_cast<uint32_t>(adler));
    return true;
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
    std::vector<uint8_t> packed;
    if (!PackPicture(rgba, width, height, pitch, packed)) return Fail(error, "compression failed");

    std::vector<uint8_t> file;
    file.reserve(packed.size() + 64);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    file.insert(file.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filtered, no interlace
    PutChunk(file, "IHDR", header.data(), header.size());
    PutChunk(file, "IDAT", packed.data(), packed.size());
    PutChunk(file, "IEND", nullptr, 0);

    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return Fail(error, std::strerror(errno));
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    ok = (std::fflush(f) == 0) && ok;
    const int writeErrno = errno;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        std::remove(temp.c_str());
        return Fail(error, std::strerror(writeErrno ? writeErrno : EIO));
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        std::remove(temp.c_str());
        return Fail(error, std::strerror(e));
    }
    return true;
}

}  // namespace eng
