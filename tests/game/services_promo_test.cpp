// The cross-promotion menu of the start scene, fetching its catalogue and pictures from a
// loopback server: what it shows, and how it moves on to the game by every way out.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/PromoApp.h"
#include "game/services/XMLMenu.h"
#include "support/AppFixture.h"
#include "support/LoopbackServer.h"
#include "support/PngBytes.h"

namespace {

using testsupport::Route;

// The menu reads an entry's child nodes by position: link, picture, flag. The values go in without
// XML escaping, so a caller can pass a character reference such as &#10; and have the parser
// decode it, while a bare < or & would break the document.
std::string Entry(const std::string& link, const std::string& picture, const std::string& flag) {
    return "<app><link>" + link + "</link><picture>" + picture + "</picture><show>" + flag +
           "</show></app>";
}

class PromoMenuTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        server = std::make_unique<testsupport::LoopbackServer>();
        ASSERT_TRUE(server->running());
        // The 800 ms total limit is what ends the slow catalogue case below, whose answer is held
        // back for 2500 ms. Raising it past that test's 2200 ms bound would make the case fail.
        eng::HttpLimits limits;
        limits.connectTimeoutMs = 1000;
        limits.totalTimeoutMs = 800;
        app->Get<eng::HttpClient>().setDefaultLimits(limits);
        icon = testsupport::SolidPng(64, 64, 0x3aa0ffff);
        server->Serve("/icons/a.png", {200, icon});
        server->Serve("/icons/b.png", {200, icon});
        server->Serve("/icons/c.png", {200, icon});
    }
    // The case loop below also calls this by hand. Resetting an empty pointer does nothing, so
    // running it again at the end of a test is harmless.
    void TearDown() override {
        app.reset();  // cancels what is still running before the server goes
        server.reset();
    }

    // The port is known only once the server runs, so this cannot be used before SetUp or in a
    // static table; those use kHost instead.
    std::string iconUrl(const std::string& name) { return server->url("/icons/" + name); }
    // Stands for "http://127.0.0.1:<port>" in a table of cases.
    inline static const std::string kHost = "{server}";
    std::string catalogue(const std::vector<std::string>& entries) {
        std::string s = "<?xml version=\"1.0\"?>\n<apps>\n";
        for (auto& e : entries)
            s += "  " + e + "\n";
        return s + "</apps>\n";
    }
    std::string threeApps() {
        return catalogue({Entry("https://store.example/a", iconUrl("a.png"), "1"),
                          Entry("https://store.example/b", iconUrl("b.png"), "1"),
                          Entry("https://store.example/c", iconUrl("c.png"), "1")});
    }

    // Loads the start scene with its catalogue at `path` on the server->
    XMLMenu* start(const std::string& path = "/Apps.xml") {
        // The address has to be in the store before the scene loads, because the menu already
        // holds its link when LoadNow returns.
        app->store().setString(XMLMenu::kCatalogueSetting, server->url(path));
        app->scenes().LoadNow("Promo");
        auto* menu = eng::FindObject("PromoMenu")->GetComponent<XMLMenu>();
        return menu;
    }
    // Runs frames (in real time, for the network) until the menu has asked for the next scene,
    // or `seconds` of wall time have passed. True when it moved on.
    bool runUntilMovedOn(double seconds = 3) {
        // The deadline is in wall time, not game time, because the downloads run over a real
        // socket however fast the frames go by.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            frame();
            // Returns before another frame can carry out the scene change, so the start scene's
            // entries can still be inspected. The caller's next frame() enters the new scene.
            if (app->scenes().hasPending()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Runs frames until `n` entries are shown (or the menu moves on).
    void runUntilShown(size_t n, double seconds = 3) {
        // Running out of time is not reported, so callers have to check the count themselves. The
        // condition is tested before the first frame: if enough entries are already shown, no
        // frame runs at all.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end && shown().size() < n &&
               !app->scenes().hasPending()) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The entries made from the template, in order.
    std::vector<PromoApp*> shown() {
        // Inactive children and those without a PromoApp are passed over, and a scene without the
        // Apps object gives an empty list. The pointers belong to the scene and must not be kept
        // across a scene change.
        std::vector<PromoApp*> out;
        eng::Object* apps = eng::FindObject("PromoCanvas/MenuPanel/Panel/Apps");
        if (!apps) return out;
        for (eng::Transform* child : apps->transform().children())
            if (child->object().activeSelf())
                if (auto* p = child->object().GetComponent<PromoApp>()) out.push_back(p);
        return out;
    }
    bool panelShown() { return eng::FindObject("PromoCanvas/MenuPanel")->activeSelf(); }

    // As a member of the derived class this would be destroyed before the app held by the base
    // class, which is why TearDown releases the two explicitly.
    std::unique_ptr<testsupport::LoopbackServer> server;
    // Kept so that tests can serve the same valid picture under further paths, or append it to a
    // forged header.
    std::string icon;
};

TEST_F(PromoMenuTest, ThreeAppsShowInCatalogueOrderWithTheCloseButtonFourSecondsLater) {
    server->Serve("/Apps.xml", {200, threeApps()});
    start();
    EXPECT_FALSE(panelShown());
    runUntilShown(1);
    // Read right after the frame that showed the first entry, since the close button's four
    // seconds are counted from there.
    const double firstShownAt = app->time();
    runUntilShown(3);
    ASSERT_EQ(shown().size(), 3u);
    EXPECT_TRUE(panelShown());
    std::vector<std::string> links;
    for (auto* entry : shown()) {
        links.push_back(entry->_url);
        EXPECT_TRUE(entry->_image->texture);
    }
    EXPECT_EQ(links, (std::vector<std::string>{"https://store.example/a", "https://store.example/b",
                                               "https://store.example/c"}));
    // The exact list proves that the pictures are requested in catalogue order after the
    // catalogue, and that nothing is fetched twice.
    EXPECT_EQ(server->requests(), (std::vector<std::string>{"/Apps.xml", "/icons/a.png",
                                                            "/icons/b.png", "/icons/c.png"}));
    EXPECT_EQ(eng::Log::Count("menuadnum1"), 3);
    // One more frame lets the menu run on past its last entry, where it logs its closing line and,
    // with no entry switching it off, stays open.
    frame();
    EXPECT_TRUE(eng::Log::Contains("Loading Menu Ad"));
    EXPECT_FALSE(app->scenes().hasPending());  // the menu rests with its entries

    eng::Object* close = eng::FindObject("PromoCanvas/MenuPanel/Panel/CloseButton");
    // The close button follows the first entry by four seconds; the other downloads took frames
    // of game time on a busy machine, so count from the first entry.
    const float elapsed = static_cast<float>(app->time() - firstShownAt);
    // Keeps the next step positive and leaves a margin before the button is due. With 0.5 s
    // elapsed, the test advances 3.3 s to reach 3.8, where the button is still hidden, then 0.3 s
    // to 4.1, so the four-second mark falls between the two checks.
    ASSERT_LT(elapsed, 3.5f);
    advance(3.8f - elapsed);
    EXPECT_FALSE(close->activeSelf());
    advance(0.3f);
    EXPECT_TRUE(close->activeSelf());

    // Tapping an entry opens its link and leaves the menu open.
    ASSERT_TRUE(shown()[1]->GetComponent<eng::Button>()->Click());
    EXPECT_EQ(app->Get<eng::UrlOpener>().opened(),
              (std::vector<std::string>{"https://store.example/b"}));
    EXPECT_FALSE(app->scenes().hasPending());

    ASSERT_TRUE(close->GetComponent<eng::Button>()->Click());
    // Closing hides the panel and requests the game within the click itself; the scene changes
    // only in the frame that follows.
    EXPECT_FALSE(panelShown());
    EXPECT_TRUE(app->scenes().hasPending());
    frame();
    EXPECT_EQ(app->scene().name(), "InGame");
}

// Every way the menu ends early: it moves on to the game at once with one line in the log.
TEST_F(PromoMenuTest, FailuresAndSwitchedOffCataloguesMoveOnWithOneLogLine) {
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, Route>> routes;
        std::string line;    // the one line the menu writes
        size_t shownBefore;  // entries shown before it moved on
    };
    auto xml = [&](std::vector<std::string> entries) { return catalogue(std::move(entries)); };
    std::string big(200 * 1024, 'x');
    const std::string good = Entry("https://store.example/a", kHost + "/icons/a.png", "1");
    const std::vector<Case> cases = {
        {"first entry switches the menu off",
         {{"/Apps.xml", {200, xml({Entry("l", kHost + "/icons/a.png", "0")})}}},
         "menuadnum0",
         0},
        {"second entry switches it off",
         {{"/Apps.xml", {200, xml({good, Entry("l", kHost + "/icons/b.png", "no"), good})}}},
         "menuadnumno",
         1},
        {"catalogue not found", {{"/Apps.xml", {404, "gone"}}}, "error", 0},
        {"server error", {{"/Apps.xml", {500, threeApps()}}}, "error", 0},
        {"picture not found",
         {{"/Apps.xml", {200, xml({good, Entry("l", kHost + "/icons/missing.png", "1")})}}},
         "error",
         1},
        {"slow server past the timeout", {{"/Apps.xml", {200, threeApps(), {}, 2500}}}, "error", 0},
        {"catalogue too large", {{"/Apps.xml", {200, "<apps>" + big + "</apps>"}}}, "error", 0},
        {"catalogue too large, no length given",
         {{"/Apps.xml", {200, "<apps>" + big + "</apps>", {}, 0, false}}},
         "error",
         0},
        {"redirect to a file",
         {{"/Apps.xml", {302, "", {"Location: file:///etc/passwd"}}}},
         "error",
         0},
        {"redirect loop", {{"/Apps.xml", {302, "", {"Location: /Apps.xml"}}}}, "error", 0},
        {"picture that is not a PNG",
         {{"/Apps.xml", {200, xml({Entry("l", kHost + "/icons/x.png", "1")})}},
          {"/icons/x.png", {200, "<html>not a picture</html>"}}},
         "error",
         0},
        {"PNG declaring a huge size",
         {{"/Apps.xml", {200, xml({Entry("l", kHost + "/icons/huge.png", "1")})}},
          {"/icons/huge.png", {200, testsupport::PngSignatureAndHeader(100000, 100000) + icon}}},
         "error",
         0},
        {"picture on a remote host",
         {{"/Apps.xml", {200, xml({Entry("l", "https://cdn.example/a.png", "1")})}}},
         "error",
         0},
        {"malformed XML",
         {{"/Apps.xml", {200, "<apps><app><a>1</a></apps>"}}},
         "XMLMenu: the catalogue is not well-formed XML (Start-end tags mismatch at offset 21)",
         0},
        {"empty catalogue",
         {{"/Apps.xml", {200, "<apps>\n</apps>"}}},
         "XMLMenu: the catalogue lists no app",
         0},
        {"entry with two children",
         {{"/Apps.xml", {200, "<apps><app><a>x</a><b>y</b></app></apps>"}}},
         "XMLMenu: catalogue entry 1 has fewer than three child nodes",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();  // a fresh app and server for each case
        SetUp();
        for (auto [path, route] : c.routes) {
            // The case table was written before this server had its port.
            for (size_t at; (at = route.body.find(kHost)) != std::string::npos;)
                route.body.replace(at, kHost.size(), server->url(""));
            server->Serve(path, route);
        }
        eng::Log::Clear();
        start();
        // No wall-clock bound (a busy machine stretches it): a menu that waited for the slow
        // server would show its three apps, which the count below catches.
        ASSERT_TRUE(runUntilMovedOn());
        EXPECT_EQ(shown().size(), c.shownBefore);
        EXPECT_TRUE(eng::Log::Contains(c.line)) << c.line;
        int errors = 0;
        for (auto& l : eng::Log::Lines())
            if (l.level == eng::LogLevel::Error && l.text.rfind("menuadnum", 0) != 0) ++errors;
        EXPECT_EQ(errors, c.line.rfind("menuadnum", 0) == 0 ? 0 : 1);
        EXPECT_EQ(app->Get<eng::HttpClient>().runningCount(), 0u);
        frame();
        EXPECT_EQ(app->scene().name(), "InGame");
    }
}

TEST_F(PromoMenuTest, ARefusedConnectionMovesOnAtOnce) {
    // The port is taken while the server still runs, so that after Stop the address points to a
    // port where nothing is listening.
    int port = server->port();
    server->Stop();
    app->store().setString(XMLMenu::kCatalogueSetting,
                           "http://127.0.0.1:" + std::to_string(port) + "/Apps.xml");
    app->scenes().LoadNow("Promo");
    ASSERT_TRUE(runUntilMovedOn(1));
    EXPECT_TRUE(eng::Log::Contains("error"));
}

TEST_F(PromoMenuTest, EntriesAreFoundUnderAppsAtAnyDepthAndCommentsCountAsNodes) {
    // In the first entry the comment is the first child node and so supplies the link. In the
    // second, the whitespace between elements must not count, or the picture would not be in
    // second place, and the fourth child is ignored. The two entries outside <apps> act as traps:
    // one would fetch c.png, and the other's flag of 0 would end the menu.
    std::string doc =
        "<site><!-- catalogue --><deep><apps>"
        "<app><!--https://store.example/commented--><pic>" +
        iconUrl("a.png") +
        "</pic><flag>1</flag></app>"
        "<app>\n  <link>https://store.example/b</link>\n  <p id=\"x\">" +
        iconUrl("b.png") +
        "</p>\n  <f>1</f><extra>ignored</extra>\n</app>"
        "</apps></deep>"
        "<app><a>https://store.example/outside</a><b>" +
        iconUrl("c.png") +
        "</b><c>1</c></app>"
        "<other><app><a>x</a><b>y</b><c>0</c></app></other></site>";
    server->Serve("/Apps.xml", {200, doc});
    start();
    runUntilShown(2);
    // Gives the menu a chance to go on after the second entry, so that a wrongly accepted third
    // one would show up in the checks below.
    frame();
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0]->_url, "https://store.example/commented");
    EXPECT_EQ(shown()[1]->_url, "https://store.example/b");
    EXPECT_EQ(server->count("/icons/c.png"), 0);
    EXPECT_FALSE(app->scenes().hasPending());
}

TEST_F(PromoMenuTest, LinksOpenOnlyAsWebAddressesAndNetworkTextIsCleanedBeforeItIsLogged) {
    // The second flag decodes to 1, a line feed, an escape character and a long tail. It is no
    // longer plain "1", so the menu moves on with only the first entry shown.
    server->Serve("/Apps.xml",
                  {200, catalogue({Entry("file:///etc/passwd", iconUrl("a.png"), "1"),
                                   Entry("https://store.example/x", iconUrl("b.png"),
                                         "1&#10;&#27;[31m" + std::string(500, 'z'))})});
    start();
    ASSERT_TRUE(runUntilMovedOn());
    ASSERT_EQ(shown().size(), 1u);
    // The click's own result is left open: this fails only if the click succeeds and an address
    // was opened. The checks after it settle that the link was refused.
    EXPECT_FALSE(shown()[0]->GetComponent<eng::Button>()->Click() &&
                 !app->Get<eng::UrlOpener>().opened().empty());
    EXPECT_TRUE(app->Get<eng::UrlOpener>().opened().empty());
    EXPECT_EQ(app->Get<eng::UrlOpener>().refused(),
              (std::vector<std::string>{"file:///etc/passwd"}));
    // The two control characters are dropped and the rest is cut to kMaxTextLength. "1[31m" takes
    // 5 of those characters, which leaves kMaxTextLength - 5 for the z's.
    EXPECT_TRUE(
        eng::Log::Contains("menuadnum1[31m" + std::string(XMLMenu::kMaxTextLength - 5, 'z')));
}

TEST_F(PromoMenuTest, ClosingCancelsRunningDownloadsAndFreesThePictures) {
    auto& renderer = app->Get<eng::Renderer>();
    ASSERT_TRUE(renderer.Open());
    // The delay keeps this download running when the first entry appears, so that there is
    // something to cancel.
    server->Serve("/icons/slow.png", {200, icon, {}, 1200});
    server->Serve("/Apps.xml",
                  {200, catalogue({Entry("https://store.example/a", iconUrl("a.png"), "1"),
                                   Entry("https://store.example/s", iconUrl("slow.png"), "1")})});
    auto* menu = start();
    runUntilShown(1);
    ASSERT_EQ(shown().size(), 1u);
    // The handle is copied because the entry disappears with the scene, while its texture still
    // has to be looked up afterwards.
    eng::TextureHandle picture = shown()[0]->_image->texture;
    EXPECT_GT(renderer.textureSize(picture).x, 0);
    EXPECT_EQ(app->Get<eng::HttpClient>().runningCount(), 1u);  // the slow picture
    // Called directly, since the close button would appear only four seconds after the first
    // entry, long after the slow download had ended.
    menu->closemenuad();
    // Checked before any frame runs: the cancellation has to be complete when closemenuad returns.
    EXPECT_EQ(app->Get<eng::HttpClient>().runningCount(), 0u);
    frame();
    EXPECT_EQ(app->scene().name(), "InGame");
    EXPECT_EQ(renderer.textureSize(picture).x, 0);  // freed with its entry
}

TEST_F(PromoMenuTest, TheMenuGivesUpWhenItsTimeBudgetIsSpent) {
    eng::HttpLimits patient;
    patient.totalTimeoutMs = 10000;
    app->Get<eng::HttpClient>().setDefaultLimits(patient);
    server->Serve("/icons/slow.png", {200, icon, {}, 5000});
    server->Serve("/Apps.xml",
                  {200, catalogue({Entry("https://store.example/s", iconUrl("slow.png"), "1")})});
    auto* menu = start();
    menu->_downloadBudget = 0.4f;
    // Moving on within 2 s of a 5 s picture is the budget at work; a tighter wall-clock bound
    // would only measure how busy the machine is.
    ASSERT_TRUE(runUntilMovedOn(2));
    EXPECT_TRUE(eng::Log::Contains("error"));
    EXPECT_EQ(app->Get<eng::HttpClient>().runningCount(), 0u);
}

TEST_F(PromoMenuTest, WithoutACatalogueSettingTheDefaultRemoteAddressIsNotFetched) {
    // Remote hosts are off unless the window build allows them: the menu moves on at once.
    app->scenes().LoadNow("Promo");
    EXPECT_EQ(eng::FindObject("PromoMenu")->GetComponent<XMLMenu>()->_link,
              XMLMenu::kDefaultCatalogue);
    // A single frame is enough because the refusal needs no network wait.
    frame();
    EXPECT_TRUE(app->scenes().hasPending());
    EXPECT_TRUE(eng::Log::Contains("error"));
    EXPECT_TRUE(server->requests().empty());
}

}  // namespace
