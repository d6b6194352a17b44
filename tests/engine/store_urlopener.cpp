// The URL opener opens web addresses only, and in tests records them instead of launching.
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"
#include "support/AppFixture.h"

namespace {

using UrlOpenerTest = testsupport::AppTest;

// Runs each address through Open, then compares the totals of the opened and refused lists with
// the table.
TEST_F(UrlOpenerTest, OnlyHttpAndHttpsAddressesAreOpened) {
    struct Case {
        std::string url;
        bool opens;
    };
    // The refused entries include other schemes, a missing host, a user name before the host,
    // whitespace and excessive length. The scheme itself may be in capitals.
    const std::vector<Case> cases = {
        {"https://play.example.org/store/apps/details?id=a.b", true},
        {"http://127.0.0.1:8080/x", true},
        {"HTTPS://Example.org", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"market://details?id=a", false},
        {"https://", false},
        {"https://:80/x", false},
        {"https://user@evil.example/", false},
        {"https://example.org/a b", false},
        {"https://example.org/\n; rm -rf ~", false},
        {"https://example.org/$(id)`id`", true},  // no shell: these are plain characters
        {"", false},
        {"https://example.org/" + std::string(3000, 'a'), false},
    };
    auto& opener = app->Get<eng::UrlOpener>();
    // Stops the test before any address could reach a real browser.
    ASSERT_FALSE(opener.launchesBrowser());
    size_t opened = 0;
    for (auto& c : cases) {
        EXPECT_EQ(opener.Open(c.url), c.opens) << c.url;
        if (c.opens) ++opened;
    }
    EXPECT_EQ(opener.opened().size(), opened);
    EXPECT_EQ(opener.opened().front(), cases.front().url);
    // Each address lands in one of the two lists: of 14 cases, 4 open and 10 are refused.
    EXPECT_EQ(opener.refused().size(), cases.size() - opened);
    // The line break appears as "?" in the message, so a refused address can't split a log line.
    EXPECT_TRUE(eng::Log::Contains(
        "UrlOpener: refused to open \"https://example.org/?; rm -rf ~\" (only http and https "
        "addresses open)"));
}

}  // namespace
