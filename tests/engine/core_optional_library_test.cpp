// Libraries opened on first use: a missing library or function turns its feature off with one
// warning; a present one answers through its table of functions.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/OptionalLibrary.h"

// Checks how libraries found at run time are opened and how failures are reported, with zlib as
// the present library and made-up file names as missing ones. The first two tests drive
// OptionalLibrary directly; the table types made by LATCHWORKS_LIBRARY_FUNCTIONS are driven
// through Load. Both routes give null on failure and leave warnings, which Warnings counts in the
// shared log that the fixture clears before each test.
extern "C" int latchworks_function_nowhere(int);

namespace {

#ifndef LATCHWORKS_LINK_OPTIONAL

// Matches part as a substring of warning lines only, so an expected 1 rules out both silence and
// repeats.
int Warnings(const std::string& part) {
    const auto& lines = eng::Log::Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const eng::LogLine& l) {
        return l.level == eng::LogLevel::Warning && l.text.find(part) != std::string::npos;
    }));
}

class OptionalLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetEcho(false);
        eng::Log::Clear();
    }
    void TearDown() override { eng::Log::SetEcho(true); }
};

TEST_F(OptionalLibraryTest, MissingLibraryTurnsItsFeatureOffWithOneWarning) {
    eng::OptionalLibrary missing("dancing", {"libno-such-thing.so.0", "libno-such-thing.so"});
    EXPECT_FALSE(missing.Open());
    EXPECT_FALSE(missing.Open());  // tried once
    EXPECT_EQ(missing.Function("zlibVersion"), nullptr);
    EXPECT_TRUE(missing.openedName().empty());
    EXPECT_EQ(Warnings("dancing off: cannot load libno-such-thing.so.0 or libno-such-thing.so"), 1);
    // This total covers every log level: two Open calls and one Function call left a single line.
    EXPECT_EQ(static_cast<int>(eng::Log::Lines().size()), 1);
}

TEST_F(OptionalLibraryTest, LaterFileNamesAreTriedAndMissingFunctionsNamed) {
    eng::OptionalLibrary zlib("packing", {"libno-such-thing.so.0", "libz.so.1"});
    ASSERT_TRUE(zlib.Open());
    EXPECT_EQ(zlib.openedName(), "libz.so.1");
    auto version = reinterpret_cast<decltype(&zlibVersion)>(zlib.Function("zlibVersion"));
    ASSERT_NE(version, nullptr);
    // Two characters, such as "1.", compare the major version alone, so the zlib loaded at run
    // time may differ from its header in the minor version.
    EXPECT_EQ(std::string(version()).substr(0, 2), std::string(ZLIB_VERSION).substr(0, 2));
    EXPECT_EQ(zlib.Function("latchworks_function_nowhere"), nullptr);
    EXPECT_EQ(Warnings("packing off: libz.so.1 has no latchworks_function_nowhere"), 1);
}

#define ZLIB_FUNCTIONS(X) X(crc32) X(zlibVersion)
LATCHWORKS_LIBRARY_FUNCTIONS(Zlib, ZLIB_FUNCTIONS, "packing", "libz.so.1");
#define ZLIB_AND_MORE_FUNCTIONS(X) X(crc32) X(latchworks_function_nowhere)
LATCHWORKS_LIBRARY_FUNCTIONS(ZlibAndMore, ZLIB_AND_MORE_FUNCTIONS, "packing", "libz.so.1");
#define NOWHERE_FUNCTIONS(X) X(crc32)
LATCHWORKS_LIBRARY_FUNCTIONS(Nowhere, NOWHERE_FUNCTIONS, "pictures", "libno-such-thing.so.0");

TEST_F(OptionalLibraryTest, TableLoadsOnceAndOnlyWithEveryFunction) {
    const Zlib* z = Zlib::Load();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(Zlib::Load(), z);
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(z->crc32(0, abc, 3), 0x352441c2u);

    EXPECT_EQ(ZlibAndMore::Load(), nullptr);  // one function short: the whole feature is off
    EXPECT_EQ(Nowhere::Load(), nullptr);
    // Asking again for a failed table stays null and adds no second warning.
    EXPECT_EQ(Nowhere::Load(), nullptr);
    EXPECT_EQ(Warnings("pictures off: cannot load libno-such-thing.so.0"), 1);
}

#endif

}  // namespace
