// HTTP GET on the main thread: redirects followed and checked, remote hosts off by default.
#include <chrono>
#include <string>
#include <thread>

#include "engine/platform/HttpClient.h"
#include "support/AppFixture.h"
#include "support/LoopbackServer.h"

namespace {

// A request advances as frames run, so tests must call finish before they look at a result.
class HttpClientTest : public testsupport::AppTest {
protected:
    // Runs frames until the request is done (or two seconds have passed).
    void finish(const eng::HttpRequest& request) {
        // The deadline stops a stuck request from hanging the run. Reaching it is not reported
        // here; the checks that follow the call show it, as the request is then neither ok nor in
        // the expected error state.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!request.isDone() && std::chrono::steady_clock::now() < end) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    testsupport::LoopbackServer server;
};

TEST_F(HttpClientTest, RedirectsAreFollowedAFewTimesAtMost) {
    // The first target is a bare path and the second a full address, so both forms of Location are
    // followed.
    server.Serve("/old", {301, "", {"Location: /middle"}});
    server.Serve("/middle", {302, "", {"Location: " + server.url("/new")}});
    server.Serve("/new", {200, "here"});
    auto& http = app->Get<eng::HttpClient>();
    auto request = http.Get(server.url("/old"));
    EXPECT_FALSE(request->isDone());  // answered in a later frame, never inside Get
    finish(*request);
    ASSERT_TRUE(request->ok()) << request->error();
    EXPECT_EQ(request->body(), "here");
    // Two hops: /old to /middle, then /middle to /new.
    EXPECT_EQ(request->redirects(), 2);

    // A copy of the defaults with one field changed, passed for a single request, so other
    // requests keep their limits.
    eng::HttpLimits one = http.defaultLimits();
    one.maxRedirects = 1;
    auto limited = http.Get(server.url("/old"), one);
    finish(*limited);
    EXPECT_FALSE(limited->ok());
    EXPECT_EQ(limited->error(), "too many redirects");
    // The one hit is from the first request. The limited one used its single redirect to reach
    // /middle and stopped there, without asking for /new.
    EXPECT_EQ(server.count("/new"), 1);

    // Each target is checked again: no other scheme, and no remote host while they are off.
    server.Serve("/to-file", {302, "", {"Location: file:///etc/passwd"}});
    server.Serve("/to-remote", {302, "", {"Location: http://10.255.255.1/Apps.xml"}});
    auto toFile = http.Get(server.url("/to-file"));
    auto toRemote = http.Get(server.url("/to-remote"));
    finish(*toFile);
    finish(*toRemote);
    // The two refusals have different causes and messages: here the scheme is wrong, while the
    // next target is a proper web address on a host that is not allowed.
    EXPECT_EQ(toFile->error(), "redirected to a refused address");
    EXPECT_EQ(toRemote->error(), "remote addresses are off in this run");
}

TEST_F(HttpClientTest, OnlyWebAddressesAndUntilAllowedOnlyLoopbackHostsAreFetched) {
    auto& http = app->Get<eng::HttpClient>();
    struct Case {
        std::string url, error;
    };
    for (const Case& c :
         {Case{"file:///etc/passwd", "only http and https"},
          Case{"ftp://127.0.0.1/x", "only http and https"},
          Case{"https://example.org/Apps.xml", "remote addresses are off in this run"},
          Case{"http://10.0.0.1/", "remote addresses are off in this run"},
          Case{"HTTPS://Example.ORG:8080", "remote addresses are off in this run"},
          Case{"http://user@example.org/", "remote addresses are off in this run"},
          Case{"http://localhost.example.org/", "remote addresses are off in this run"},
          Case{"not an address", "not a valid address"}}) {
        auto request = http.Get(c.url);
        EXPECT_TRUE(request->isDone()) << c.url;  // refused at once, nothing sent
        EXPECT_FALSE(request->ok());
        EXPECT_EQ(request->error(), c.error) << c.url;
    }
    // None of the refused addresses may leave a request behind in the client.
    EXPECT_EQ(http.runningCount(), 0u);
    // Refused before libcurl loads only where plainly remote: every loopback spelling is fetched.
    server.Serve("/here", {200, "here"});
    // The server's port is read at run time, so the addresses are put together here.
    const std::string port = std::to_string(server.port());
    // Scheme and host names ignore case, so the mixed spellings must reach the same server as the
    // plain one.
    for (const std::string& url : {"http://localhost:" + port + "/here",
                                   "HTTP://LocalHost:" + port + "/here", server.url("/here")}) {
        auto request = http.Get(url);
        finish(*request);
        EXPECT_TRUE(request->ok()) << url << ": " << request->error();
    }
    EXPECT_TRUE(eng::HttpClient::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(eng::HttpClient::IsLoopbackHost("127.1.2.3"));
    EXPECT_TRUE(eng::HttpClient::IsLoopbackHost("LocalHost"));
    // The IPv6 loopback address is passed without the square brackets it has inside a URL.
    EXPECT_TRUE(eng::HttpClient::IsLoopbackHost("::1"));
    EXPECT_FALSE(eng::HttpClient::IsLoopbackHost("128.0.0.1"));
    EXPECT_FALSE(eng::HttpClient::IsLoopbackHost("localhost.example.org"));
}

}  // namespace
