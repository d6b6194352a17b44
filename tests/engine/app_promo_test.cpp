// The program starts in the Promo scene: with a catalogue on a loopback server it shows the
// apps and goes on to the game when the close button is tapped; with none it goes straight on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/LoopbackServer.h"
#include "support/PngBytes.h"
#include "support/ProgramRun.h"

namespace {

using nlohmann::json;

json RunProgram(const std::string& args) {
    std::string cmd =
        "'" + testsupport::ProgramPath() + "' run --no-save " + args + " --report - 2>/dev/null";
    return json::parse(testsupport::RunShell(cmd).out, nullptr, false);
}

bool Logged(const json& report, const std::string& line) {
    for (auto& l : report["log"])
        if (l == line) return true;
    return false;
}

TEST(PromoStart, TheMenuShowsTheCatalogueAndTheCloseButtonGoesOnToTheGame) {
    testsupport::LoopbackServer server;
    ASSERT_TRUE(server.running());
    std::string icon = testsupport::SolidPng(32, 32, 0xff8040ff);
    std::string apps = "<apps>";
    for (const char* name : {"a", "b", "c"}) {
        server.Serve(std::string("/") + name + ".png", {200, icon});
        apps += "<app><l>https://store.example/" + std::string(name) + "</l><p>" +
                server.url(std::string("/") + name + ".png") + "</p><s>1</s></app>";
    }
    server.Serve("/Apps.xml", {200, apps + "</apps>"});

    json report = RunProgram("--set PromoCatalogue=" + server.url("/Apps.xml") +
                             " --do '5 click PromoCanvas/MenuPanel/Panel/CloseButton' --seconds 6");
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["scene"], "Promo");
    EXPECT_TRUE(Logged(report, "menuadnum1"));
    EXPECT_TRUE(Logged(report, "Loading Menu Ad"));
    EXPECT_EQ(report["actions"][0]["result"], "done");  // the close button was showing
    EXPECT_TRUE(Logged(report, "StoreManager.Characterselected:==1"));  // the game scene runs
    EXPECT_EQ(server.requests(),
              (std::vector<std::string>{"/Apps.xml", "/a.png", "/b.png", "/c.png"}));
}

TEST(PromoStart, WithoutACatalogueAHeadlessRunGoesStraightToTheGame) {
    json report = RunProgram("--seconds 0.5");
    ASSERT_TRUE(report.is_object());
    EXPECT_TRUE(Logged(report, "error"));
    EXPECT_TRUE(Logged(report, "StoreManager.Characterselected:==1"));
}

}  // namespace
