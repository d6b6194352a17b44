// Screenshot files: what the PNG writer packs in bands on several threads decodes, with a
// standard decoder, to the very pixels it was given, whatever the picture's size.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/PngImage.h"
#include "engine/render/PngWriter.h"

namespace {

// Flat areas, gradients and noise, so that runs, short matches and literals all occur, and
// bands meet inside each kind.
std::vector<uint8_t> Picture(int w, int h, int pitch) {
    std::vector<uint8_t> px(static_cast<size_t>(pitch) * h, 0xee);  // row padding stays 0xee
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4];
            seed = seed * 1664525u + 1013904223u;
            const bool noisy = (x / 7 + y / 5) % 3 == 0;
            p[0] = noisy ? static_cast<uint8_t>(seed >> 24) : static_cast<uint8_t>(x * 3);
            p[1] = noisy ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>(y);
            p[2] = y < h / 2 ? 40 : static_cast<uint8_t>(x ^ y);
            p[3] = 0;  // alpha is not written: the file is RGB
        }
    return px;
}

TEST(PngWriter, BandsPackedApartDecodeToTheSamePixels) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "latchworks-png-writer-test.png").string();
    struct Size {
        int w, h;
    };
    // One pixel; fewer rows than bands; a row count that does not split evenly; a screenshot.
    for (Size s : {Size{1, 1}, Size{37, 5}, Size{64, 67}, Size{540, 960}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const int pitch = s.w * 4 + 8;
        const std::vector<uint8_t> px = Picture(s.w, s.h, pitch);
        std::string error;
        ASSERT_TRUE(eng::WritePng(path, px.data(), s.w, s.h, pitch, &error)) << error;
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        eng::DecodedImage image;
        ASSERT_TRUE(eng::DecodePng(bytes.str(), 4096, image, error)) << error;
        ASSERT_EQ(image.width, s.w);
        ASSERT_EQ(image.height, s.h);
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += image.rgba[(static_cast<size_t>(y) * s.w + x) * 4 + c] !=
                             px[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4 + c];
        EXPECT_EQ(wrong, 0);
    }
    std::filesystem::remove(path);
}

}  // namespace
