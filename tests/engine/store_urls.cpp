// The URL opener: which addresses it accepts, and that tests only record them.
#include <string>

#include "engine/platform/UrlOpener.h"
#include "support/AppFixture.h"

namespace {

using Result = eng::UrlOpener::Result;

class UrlOpenerTest : public testsupport::AppTest {};

// Each address is checked twice, by the static test and by Open, and the two must agree. Only
// accepted ones may lengthen the recorded list.
TEST_F(UrlOpenerTest, OnlyWebAddressesAreAcceptedAndTestsRecordThem) {
    struct Case {
        std::string url;
        bool accepted;
    };
    // Several entries miss by one detail: no host, no scheme, a space or a line break.
    const Case cases[] = {
        {"https://play.google.com/store/apps/details?id=com.latchworks.game", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a#b", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"https://example.com/;rm -rf ~", false},  // a space: refused
        {"https://example.com/$(id)", true},       // no shell reads it, so it is a plain path
    };
    auto& urls = app->Get<eng::UrlOpener>();
    // Ends the test here if addresses would be launched for real.
    ASSERT_FALSE(urls.usesSystemBrowser());
    size_t accepted = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(eng::UrlOpener::IsWebAddress(c.url), c.accepted);
        EXPECT_EQ(urls.Open(c.url), c.accepted ? Result::Recorded : Result::Refused);
        if (c.accepted) {
            ++accepted;
            // An ASSERT, so that back() is never called on an empty list. It also catches an
            // address recorded twice.
            ASSERT_EQ(urls.opened().size(), accepted);
            EXPECT_EQ(urls.opened().back(), c.url);
        }
    }
    // Catches a refused address recorded after the last accepted one; 4 of the 14 cases are
    // accepted.
    EXPECT_EQ(urls.opened().size(), accepted);
}

}  // namespace
