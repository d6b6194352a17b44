/*
 * Builds PNG bytes by hand, with no image library. Each chunk is framed with its length and
 * checksum; SolidPng joins the signature, the header, one data chunk and the end chunk, while
 * PngSignatureAndHeader alone yields the bare header.
 */
#pragma once
// PNG files made in memory for tests: a plain RGBA picture (stored, uncompressed deflate), or a
// bare header declaring any size.
#include <cstdint>
#include <string>

namespace testsupport {

inline uint32_t Crc32(const std::string& data) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) {
        c ^= b;
        // Bitwise, lowest bit first: the mask is all ones when that bit is set and zero otherwise,
        // which replaces a branch.
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

inline std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    // The length counts the data alone, but the checksum covers the type as well.
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data +
           BigEndian(Crc32(type + data));
}

inline std::string PngSignatureAndHeader(uint32_t width, uint32_t height) {
    std::string ihdr =
        BigEndian(width) + BigEndian(height) + std::string("\x08\x06\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr);
}

// A width x height picture of one colour (RGBA).
inline std::string SolidPng(uint32_t width, uint32_t height, uint32_t rgba) {
    std::string raw;
    for (uint32_t y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        // Red is the top byte, so 0xFF0000FF is opaque red.
        for (uint32_t x = 0; x < width; ++x)
            raw += BigEndian(rgba);
    }
    std::string z = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so 128 x 128 pixels, 65664 raw bytes, become blocks of
    // 65535 and 129. Empty data still gets one final block.
    for (size_t at = 0; at < raw.size() || raw.empty(); at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        // The length is repeated with its bits inverted: 18 is written 12 00 ED FF.
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z += raw.substr(at, n);
        if (last) break;
    }
    z += BigEndian((b << 16) | a);
    return PngSignatureAndHeader(width, height) + PngChunk("IDAT", z) + PngChunk("IEND", "");
}

}  // namespace testsupport
