// The meta-game through the latchworks program: the chest room after level 9, buying a
// character and playing on in its costume, the fail page's coin video, and the skip button with
// ads off.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class MetaRun : public testsupport::ProgramTest {
protected:
    // Runs `latchworks run --scene InGame` with `args` in a fresh data folder; the JSON report.
    json run(const std::string& args) {
        std::string cmd = "'" + binary_ + "' run --scene InGame --data-dir '" + path("data") +
                          "' " + args + " --report - " + stderrTo();
        testsupport::ProgramResult r = shell(cmd);
        EXPECT_EQ(r.status, 0) << cmd;
        return json::parse(r.out, nullptr, false);
    }
    static int Stored(const json& report, const char* key) {
        return report.at("store").contains(key) ? report["store"][key].get<int>() : -1;
    }
    static int Count(const json& report, const std::string& line) {
        int n = 0;
        for (auto& l : report.at("log"))
            n += l.get<std::string>() == line ? 1 : 0;
        return n;
    }
};

TEST_F(MetaRun, AfterLevelNineThreeChestsPayTheirPrizesIntoTheStore) {
    // Level 9 grants the third key; the chest room opens from the complete page.
    json r =
        run("--level 9 --set KEYS=2 --seconds 16 --do '1 tap Levels/Level9/EnemyBombPin; 2 tap "
            "Levels/Level9/GatePin; 12 click Pages/LevelCompletePage/Panel/ChestBoxBtn; "
            "13 click ChestRoomCanvas/ChestRoom/2; 13.1 click ChestRoomCanvas/ChestRoom/5; "
            "14 click ChestRoomCanvas/ChestRoom/7; 14.5 click ChestRoomCanvas/ChestRoom/8' "
            "--watch ChestRoomCanvas/ChestRoom/BackBtn");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["outcome"], "won");
    EXPECT_EQ(Stored(r, "KEYS"), 0);
    const int table[] = {200, 250, 350, 450, 250, 500, 200, 350, 450, 650, 400, 320,
                         450, 550, 300, 250, 450, 550, 375, 250, 400, 500, 600};
    std::set<int> sums;
    for (int a : table)
        for (int b : table)
            for (int c : table)
                sums.insert(a + b + c);
    int won = Stored(r, "STORECOINS") - 50;
    EXPECT_TRUE(sums.count(won)) << won;  // three prizes, the fourth tap found no key
}

TEST_F(MetaRun, ACharacterBoughtInTheShopIsWornOnTheNextLevel) {
    json r =
        run("--level 1 --set STORECOINS=600 --seconds 20 --do '0.5 click Overlay/HUD/ShopBtn; "
            "1.5 click ShopCanvas/Shop/Card2; 2 click ShopCanvas/Shop/Card2; "
            "2.5 click ShopCanvas/Shop/CloseBtn; 3.5 tap Levels/Level1/GatePin; "
            "15 click Pages/LevelCompletePage/Panel/NextBtn'");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["store"]["Characterstatus"], "110000000000000");
    EXPECT_EQ(Stored(r, "STORECOINS"), 600 - 500 + 100);
    EXPECT_EQ(Stored(r, "LEVELSUNLOCK"), 2);
    // Hero and girl of level 2 start in the bought outfit.
    EXPECT_GE(Count(r, "StoreManager.Characterselected:==2"), 1);
}

TEST_F(MetaRun, TheFailPagesCoinVideoPaysAThousandCoins) {
    json r =
        run("--level 1 --seconds 12 --do '1 tap Levels/Level1/FloorPin; "
            "7 click Pages/LevelFailPage/Panel/CoinVideoBtn'");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["outcome"], "lost");
    EXPECT_EQ(Stored(r, "STORECOINS"), 50 + 1000);
    EXPECT_EQ(Stored(r, "LEVELSUNLOCK"), 1);  // a coin video is no skip
}

TEST_F(MetaRun, WithAdsOffTheSkipButtonDoesNothingHarmfulAndWorksOnceAdsReturn) {
    json off =
        run("--level 1 --seconds 6 --do '0 ads off; 1 click Overlay/HUD/SkipBtn; "
            "2 click Overlay/HUD/SkipBtn' --watch Overlay/SkipLevelPage");
    ASSERT_TRUE(off.is_object());
    EXPECT_EQ(off["outcome"], "none");
    EXPECT_EQ(Stored(off, "LEVELSUNLOCK"), 1);
    // Ads back on: the retried load succeeds and the next skip plays a video and skips.
    json on =
        run("--level 1 --seconds 12 --do '0 ads off; 1 click Overlay/HUD/SkipBtn; "
            "1.5 ads on; 6 click Overlay/HUD/SkipBtn'");
    ASSERT_TRUE(on.is_object());
    EXPECT_EQ(Stored(on, "LEVELSUNLOCK"), 2);
}

}  // namespace

namespace {

TEST_F(MetaRun, WhileTheShopIsOpenTheLevelStandsStillAndGoesOnWhenItCloses) {
    // The floor pin drops the hero into the lava (lost about 2.3 s later when nothing stops it).
    json paused =
        run("--level 1 --seconds 9 --do '1 tap Levels/Level1/FloorPin; "
            "1.1 click Overlay/HUD/ShopBtn'");
    ASSERT_TRUE(paused.is_object());
    EXPECT_EQ(paused["outcome"], "none");
    json resumed =
        run("--level 1 --seconds 12 --do '1 tap Levels/Level1/FloorPin; "
            "1.1 click Overlay/HUD/ShopBtn; 6 click ShopCanvas/Shop/CloseBtn'");
    ASSERT_TRUE(resumed.is_object());
    EXPECT_EQ(resumed["outcome"], "lost");
    EXPECT_GT(resumed["outcomeTime"].get<double>(), 6.0);
}

}  // namespace
