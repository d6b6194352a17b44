// The chest room, the character shop and its cards, and the settings page.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/platform/AdService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiParticles.h"
#include "game/meta/Characterupgradestatus.h"
#include "game/meta/Chestboxhandler.h"
#include "game/meta/Settingspagehandler.h"
#include "game/meta/SoundManager.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/meta/UpgradePage.h"
#include "game/outcome/UIController.h"
#include "game/services/AdManager.h"
#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace {

using testsupport::AppTest;

// A chest in the room: button, image, and a badge with a label.
std::string Chest(const std::string& name) {
    // The click handler gets the chest itself as its argument, so one Chestboxpressedfunc on the
    // room serves every chest. The id is "chest" plus the name, the form in which the room's
    // AllBoxes refers to it; a chest with a new name has to be added to that list as well.
    return R"({"name":")" + name + R"(","id":"chest)" + name +
           R"(","components":[{"type":"RectTransform","sizeDelta":[300,260]},
      {"type":"Image","sprite":"chest"},{"type":"Button","onClick":[{"target":"#room/Chestboxhandler",
      "method":"Chestboxpressedfunc","arg":"#chest)" +
           name + R"("}]}],
      "children":[{"name":"Badge","active":false,"components":[{"type":"RectTransform"},{"type":"Image"}],
        "children":[{"name":"Label","components":[{"type":"RectTransform"},{"type":"Text"}]}]}]})";
}

// Fixture for the chest room: load() stores keys and coins, builds the canvas from JSON, opens the
// room and runs one frame. The helpers then find objects by their path under Canvas/Room, so
// renaming an object in the JSON breaks them.
class ChestTest : public AppTest {
protected:
    // A room of three chests (the middle one named "Middle") and `icons` key icons.
    void load(int keys, int icons = 3) {
        // Keys and coins are stored before the scene is built, so the room and the coin counter
        // find them there on their first read. The fixed 100 coins let tests take winnings as
        // coins() - 100.
        eng::Prefs::SetInt(StoreManager::KEYS, keys);
        eng::Prefs::SetInt(StoreManager::KEY_COINS, 100);
        std::string keyIcons;
        std::string keyRefs;
        for (int i = 0; i < icons; ++i) {
            // The ids key0, key1 and so on must match the references collected in keyRefs, which
            // become the room's AllKEYS in the same order.
            keyIcons +=
                std::string(i ? "," : "") + R"({"name":"Key)" + std::to_string(i) +
                R"(","id":"key)" + std::to_string(i) +
                R"(","components":[{"type":"RectTransform"},{"type":"Image","sprite":"key"}]})";
            keyRefs += std::string(i ? "," : "") + "\"#key" + std::to_string(i) + "\"";
        }
        app->scenes().LoadFromText(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"},
          {"type":"RectTransform"}],"children":[
          {"name":"Counter","components":[{"type":"RectTransform"},{"type":"Text"},
             {"type":"UpdateMyCoins","CoinsTxt":"#counterText/Text"}],"id":"counterText"},
          {"name":"Room","id":"room","active":false,"components":[{"type":"RectTransform"},
            {"type":"Chestboxhandler","AllBoxes":["#chest1","#chestMiddle","#chest3"],
             "AllKEYS":[)" + keyRefs +
                                   R"(],"WatchVideo":"#video","BackBtn":"#back",
             "Availablecoinstext":"#avail/Text","TopPrize":"#top/Text","coinRef":"#coin",
             "destinatioPoint":"#counterText","StartEffect":"#fx"}],
           "children":[)" + Chest("1") +
                                   "," + Chest("Middle") + "," + Chest("3") + "," + keyIcons +
                                   R"(,
            {"name":"Video","id":"video","active":false,"components":[{"type":"RectTransform"},{"type":"Button"}]},
            {"name":"Back","id":"back","active":false,"components":[{"type":"RectTransform"},{"type":"Button"}]},
            {"name":"Avail","id":"avail","components":[{"type":"RectTransform"},{"type":"Text"}]},
            {"name":"Top","id":"top","components":[{"type":"RectTransform"},{"type":"Text"}]},
            {"name":"Coin","id":"coin","active":false,"components":[{"type":"RectTransform"},{"type":"Image","sprite":"coin"}]},
            {"name":"Fx","id":"fx","active":false,"components":[{"type":"RectTransform"},{"type":"UiParticles"}]}
          ]}]}]})");
        room = eng::FindObject("Canvas/Room")->GetComponent<Chestboxhandler>();
        // The room is inactive in the JSON, so Open() is what brings it up; the frame after it
        // runs the first-frame calls before a test taps anything.
        room->Open();
        frame();
    }
    eng::Object* chest(const char* name) {
        return eng::FindObject(std::string("Canvas/Room/") + name);
    }
    void tap(const char* name) { chest(name)->GetComponent<eng::Button>()->Click(); }
    std::string badge(const char* name) {
        return eng::FindObject(std::string("Canvas/Room/") + name + "/Badge/Label")
            ->GetComponent<eng::Text>()
            ->text;
    }
    // Reads the object's own active flag, not whether its parents are active, so the answer does
    // not depend on the room being open.
    bool shown(const char* path) {
        return eng::FindObject(std::string("Canvas/Room/") + path)->activeSelf();
    }
    // The default of -1 tells a key count that was never stored from a stored count of 0.
    int keys() { return eng::Prefs::GetInt(StoreManager::KEYS, -1); }
    int coins() { return StoreManager::GET_COINS(); }
    Chestboxhandler* room = nullptr;
};

TEST_F(ChestTest, EachTapSpendsAKeyAndPaysAPrizeFromTheTable) {
    // The set answers whether a badge shows a value from the table; it does not check how often
    // each value turns up.
    const Chestboxhandler prizes;  // one object: both ends of the same table
    const std::set<int> table(prizes.RewardScore.begin(), prizes.RewardScore.end());
    struct Case {
        int keys;
        int opened;  // chests that open of three taps
    };
    // Each case taps three chests whatever the number of keys. With 2 keys the third tap finds
    // none left, so that chest must stay closed and pay nothing.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        SCOPED_TRACE(c.keys);
        app.reset();
        SetUp();
        load(c.keys);
        int paid = 0;
        for (const char* name : {"1", "Middle", "3"}) {
            tap(name);
            // Long enough for the delayed part of an opening to finish, so the badge and the Back
            // button can be checked.
            advance(0.35f);
            // A disabled button is the sign that the chest opened. Taps made without a key leave
            // it enabled and add nothing to paid.
            if (!chest(name)->GetComponent<eng::Button>()->enabled()) {
                // The badge holds the bare number, which std::stoi needs; the "$" appears in
                // TopPrize alone.
                int prize = std::stoi(badge(name));
                EXPECT_TRUE(table.count(prize)) << prize;
                EXPECT_TRUE(
                    eng::FindObject(std::string("Canvas/Room/") + name + "/Badge")->activeSelf());
                EXPECT_EQ(chest(name)->GetComponent<eng::Image>()->sprite, "chest_open");
                paid += prize;
            }
        }
        EXPECT_EQ(keys(), 0);
        // The sum read from the badges must agree with the stored coins, the room's running total
        // and both texts, so a prize that is shown but not stored, or stored twice, fails here.
        EXPECT_EQ(coins(), 100 + paid);
        EXPECT_EQ(room->TopPrizeTotal, paid);
        EXPECT_EQ(room->TopPrize->text, c.opened ? "$" + std::to_string(paid) : "");
        EXPECT_EQ(room->Availablecoinstext->text, std::to_string(coins()));
        EXPECT_TRUE(shown("Back"));
        // With 0 keys the room still offers the way out but not the video; one opened chest is
        // enough for the video to be showing at the end.
        EXPECT_EQ(shown("Video"), c.opened > 0);
        // One icon goes off for each key spent, the lowest ones by the end: starting with 2 keys,
        // Key0 and Key1 are off and Key2 stays on. Starting with 0, nothing is spent and the three
        // icons stay on.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(shown(("Key" + std::to_string(i)).c_str()), i >= c.keys) << i;
    }
}

TEST_F(ChestTest, TheThirdChestShowsTheVideoAtOnceAndTheWayOutLater) {
    load(1);
    // This tap spends the single key that was loaded. The checks up to the advance run without a
    // frame in between, so they see just what the tap itself did.
    tap("3");
    EXPECT_TRUE(shown("Video"));
    EXPECT_FALSE(shown("Back"));
    EXPECT_TRUE(shown("Fx"));
    // A count above zero before any frame has run means the burst is emitted by the tap and does
    // not wait for an update.
    EXPECT_GT(eng::FindObject("Canvas/Room/Fx")->GetComponent<eng::UiParticles>()->aliveCount(), 0);
    advance(0.35f);
    EXPECT_TRUE(shown("Back"));
}

TEST_F(ChestTest, TwoChestsInQuickSuccessionKeepTheirOwnPrizesAndCoinsAreStoredAtTheTap) {
    load(3);
    tap("1");
    int afterFirst = coins();
    EXPECT_GT(afterFirst, 100);  // stored at once; the flight only shows it
    // 0.1 s is shorter than the delay before an opening finishes, so the second tap lands while
    // the first chest is still busy. A prize kept in one shared place would then be overwritten
    // and show up on the wrong badge.
    advance(0.1f);
    tap("Middle");
    // The difference isolates the second prize: with 100 at the start, 150 after the first tap and
    // 400 after the second, the badges must read 50 and 250.
    int second = coins() - afterFirst;
    room->Close();  // leaving at once loses nothing
    // The badges are read after the room has closed, so closing must not drop the work still
    // pending for either chest.
    advance(0.5f);
    EXPECT_EQ(std::stoi(badge("1")), afterFirst - 100);
    EXPECT_EQ(std::stoi(badge("Middle")), second);
    EXPECT_EQ(room->TopPrizeTotal, coins() - 100);
}

TEST_F(ChestTest, MoreKeysThanIconsShowAllIconsAndTheRefillClosesEveryChest) {
    // Five keys against three icons: after one tap 4 keys remain, still more than the icons can
    // show, so none of them may go off.
    load(5, 3);
    tap("1");
    EXPECT_EQ(keys(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shown(("Key" + std::to_string(i)).c_str()));
    app.reset();
    SetUp();
    load(1);
    eng::CreateObject("Ads")->AddComponent<AdManager>();
    // Gives the new AdManager time to run before a video is asked for.
    advance(0.6f);
    tap("Middle");
    advance(0.35f);
    // Remembered because the refill resets the chests but must leave the prize total on display,
    // as the last check shows.
    int won = room->TopPrizeTotal;
    room->Get3xkeysbuttonfunc();
    // The keys are granted when the video ends, so the wait covers its whole duration plus a
    // margin. The one key was spent on Middle, which makes the expected 3 a refill from 0.
    advance(eng::AdService::kDefaultShowDuration + 0.2f);
    EXPECT_EQ(keys(), 3);
    // Middle was opened and the other two were not; the refill must leave the three in the same
    // state, with the button enabled, the closed sprite and the badge hidden.
    for (const char* name : {"1", "Middle", "3"}) {
        EXPECT_TRUE(chest(name)->GetComponent<eng::Button>()->enabled());
        EXPECT_EQ(chest(name)->GetComponent<eng::Image>()->sprite, "chest");
        EXPECT_FALSE(eng::FindObject(std::string("Canvas/Room/") + name + "/Badge")->activeSelf());
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(shown(("Key" + std::to_string(i)).c_str()));
    EXPECT_FALSE(shown("Video"));
    EXPECT_EQ(room->TopPrize->text, "$" + std::to_string(won));
}

TEST_F(ChestTest, EveryPrizeOfTheTableCanBeDrawnTheLastOneIncluded) {
    load(0);
    // Sets are compared because the table may hold a value twice; comparing sizes with the table
    // itself could keep the loop from ever stopping early.
    std::set<int> drawn;
    const auto& table = room->RewardScore;
    std::set<int> all(table.begin(), table.end());
    // The draws are random, so 400 is a generous cap and not an expected count. If ten values were
    // equally likely, one given value would be missed with a chance of 0.9 to the power 400, about
    // 5e-19.
    for (int i = 0; i < 400 && drawn.size() < all.size(); ++i) {
        // Each round needs a fresh key, since the tap spends it, and a reset, since the tap leaves
        // chest 1 disabled. Without either, Coins would go on repeating an old prize.
        eng::Prefs::SetInt(StoreManager::KEYS, 1);
        room->ResetBoxes();
        tap("1");
        drawn.insert(room->Coins);
    }
    EXPECT_EQ(drawn, all);
    // Named outright because the comparison above would still hold if 600 were dropped from the
    // table.
    EXPECT_TRUE(drawn.count(600));
}

// ---------------- shop ----------------

class ShopTest : public AppTest {
protected:
    // Digit n of `characters`, counted from 1, is "1" when character n is unlocked:
    // "110100000000000" unlocks 1, 2 and 4. The default unlocks just the first.
    void load(int coins, const std::string& characters = "100000000000000") {
        eng::Prefs::SetInt(StoreManager::KEY_COINS, coins);
        eng::Prefs::SetString("Characterstatus", characters);
        std::string costumes, costumeRefs, girlRefs;
        for (int i = 1; i <= 4; ++i) {
            std::string n = std::to_string(i);
            costumes += R"(,{"name":"Hero)" + n + R"(","id":"hero)" + n +
                        R"(","components":[{"type":"RectTransform"}]},{"name":"Girl)" + n +
                        R"(","id":"girl)" + n + R"(","components":[{"type":"RectTransform"}]})";
            costumeRefs += std::string(i > 1 ? "," : "") + "\"#hero" + n + "\"";
            // Four heroes but three girls are listed. A Girl4 object exists in the scene without
            // being referenced, so choosing costume 4 asks for an index beyond the girls' list.
            if (i <= 3) girlRefs += std::string(i > 1 ? "," : "") + "\"#girl" + n + "\"";
        }
        // Each card starts with a comma because it is appended to a list that already has entries.
        // Its children C, V and S are the coin, video and select parts, with ids prefixed by the
        // card's name to keep them unique.
        auto card = [](const std::string& name, int index, const std::string& type, int price) {
            return R"(,{"name":")" + name + R"(","id":")" + name +
                   R"(","components":[{"type":"RectTransform"},{"type":"Button"},
              {"type":"Characterupgradestatus","Characterindexvalue":)" +
                   std::to_string(index) + R"(,"Currentcharacterpurchasetype":")" + type +
                   R"(","Pricevalue":)" + std::to_string(price) + R"(,"Coinset":"#)" + name +
                   R"(C","Videoset":"#)" + name + R"(V","selecttext":"#)" + name +
                   R"(S","Pricetext":"#)" + name + R"(C/Text"}],
              "children":[{"name":"C","id":")" +
                   name + R"(C","components":[{"type":"RectTransform"},{"type":"Text"}]},
                {"name":"V","id":")" +
                   name + R"(V","components":[{"type":"RectTransform"}]},
                {"name":"S","id":")" +
                   name +
                   R"(S","components":[{"type":"RectTransform"},{"type":"Text","text":"Available"}]}]})";
        };
        // Card1 to Card4 are ordinary goods. Bad16 has an index past the 15 status digits, and
        // Negative offers character 2 at a price below zero; both must be refused.
        std::string cards = card("Card1", 1, "coinbased", 0) + card("Card2", 2, "coinbased", 500) +
                            card("Card3", 3, "Videobased", 0) + card("Card4", 4, "coinbased", 900) +
                            card("Bad16", 16, "coinbased", 10) +
                            card("Negative", 2, "coinbased", -50);
        app->scenes().LoadFromText(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"},
          {"type":"RectTransform"}],"children":[
          {"name":"Shop","id":"shop","active":false,"components":[{"type":"RectTransform"},
            {"type":"UpgradePage","PlayerCostumes":[)" +
                                   costumeRefs + R"(],"GirCostumes":[)" + girlRefs +
                                   R"(],"Boy":"#boy","Girl":"#girlPreview","Effect":"#fx"}],
           "children":[{"name":"Boy","id":"boy","active":false,"components":[{"type":"RectTransform"}]},
             {"name":"GirlPreview","id":"girlPreview","active":false,"components":[{"type":"RectTransform"}]},
             {"name":"Fx","id":"fx","components":[{"type":"RectTransform"}]})" +
                                   costumes + cards + R"(]}]}]})");
        shop = eng::FindObject("Canvas/Shop")->GetComponent<UpgradePage>();
        // Set by hand so that a test can see the closing of the shop clear it.
        UIController::IsGamePause = true;
        shop->Open();
        frame();
    }
    Characterupgradestatus* card(const char* name) {
        return eng::FindObject(std::string("Canvas/Shop/") + name)
            ->GetComponent<Characterupgradestatus>();
    }
    bool on(const std::string& path) {
        return eng::FindObject("Canvas/Shop/" + path)->activeSelf();
    }
    std::string label(const char* name) {
        return eng::FindObject(std::string("Canvas/Shop/") + name + "/S")
            ->GetComponent<eng::Text>()
            ->text;
    }
    UpgradePage* shop = nullptr;
};

TEST_F(ShopTest, CardsBuySelectOrRefuseAsTheirStateAndTheCoinsAllow) {
    struct Case {
        const char* card;
        int coins;
        std::string characters;
        int coinsAfter;
        bool unlocked;
        // -1 stands for nothing selected, which a refused purchase must leave unchanged.
        int selected;
        std::string log;
    };
    // The prices sit at the edges: 500 coins for a price of 500 leaves 0, while 899 for a price of
    // 900 is one short and leaves the coins alone.
    const Case cases[] = {
        {"Card2", 500, "100000000000000", 0, true, 2, ""},             // exactly enough
        {"Card4", 899, "100000000000000", 899, false, -1, "No cash"},  // too expensive
        {"Card2", 700, "110000000000000", 700, true, 2, ""},           // already owned: selected
        {"Bad16", 700, "100000000000000", 700, false, -1, "cannot be sold"},
        {"Negative", 700, "100000000000000", 700, false, -1, "cannot be sold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        app.reset();
        SetUp();
        load(c.coins, c.characters);
        // The log may already hold lines from building the scene or from earlier cases, so just
        // the lines added after this point are searched.
        size_t logBefore = eng::Log::Lines().size();
        card(c.card)->Unlockcharacterfunc();
        EXPECT_EQ(StoreManager::GET_COINS(), c.coinsAfter);
        int n = card(c.card)->Characterindexvalue;
        EXPECT_EQ(StoreManager::GetcharacterStatus(n), c.unlocked);
        EXPECT_EQ(StoreManager::Characterselected.get(), c.selected);
        std::string log;
        for (size_t i = logBefore; i < eng::Log::Lines().size(); ++i)
            log += eng::Log::Lines()[i].text + "\n";
        if (c.log.empty())
            EXPECT_EQ(log.find("No cash"), std::string::npos) << log;
        else
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        if (c.selected > 0) {
            EXPECT_TRUE(on(std::string(c.card) + "/S"));
        }
        // The scene has heroes 1 to 4, so the range keeps Bad16 from looking up an object that
        // does not exist. Converting to std::string makes the test compare text and not pointers.
        if (n >= 1 && n <= 4 && c.card != std::string("Negative")) {
            EXPECT_TRUE(on("Hero" + std::to_string(n)));  // previewed whatever the outcome
        }
    }
}

TEST_F(ShopTest, SelectingShowsSelectedAndTheCardsShowTheirTags) {
    load(100, "110100000000000");
    EXPECT_TRUE(!on("Card2/C") && on("Card2/S"));
    EXPECT_TRUE(on("Card3/V"));
    EXPECT_TRUE(on("Card4/S"));
    EXPECT_EQ(card("Card4")->Pricetext->text, "");  // unlocked: no price shown
    // Card4 costs 900 and there are 100 coins, so the selection works only because an unlocked
    // character is not charged for again.
    card("Card4")->Unlockcharacterfunc();
    EXPECT_EQ(label("Card4"), "Selected");
    EXPECT_EQ(UpgradePage::SelectedCostumeNo.get(), 4);
    EXPECT_TRUE(on("Hero4"));
    EXPECT_FALSE(on("Hero2"));
    // The girl has three costumes: none shown for the fourth, and nothing read past her list.
    for (int i = 1; i <= 3; ++i)
        EXPECT_FALSE(on("Girl" + std::to_string(i)));
}

TEST_F(ShopTest, AVideoCardKeepsItsClaimUntilItsVideoEnds) {
    load(0);
    eng::CreateObject("Ads")->AddComponent<AdManager>();
    advance(0.6f);
    card("Card3")->Unlockcharacterfunc();
    // The tapped card claims this slot at once; it marks which card the video's reward belongs to
    // until the video ends.
    EXPECT_EQ(Characterupgradestatus::instnace.get(), card("Card3"));
    // Another card starting meanwhile (the shop shown again) does not take the slot.
    shop->Close();
    shop->Open();
    // Created while the video runs, so its first-frame calls happen during the advance below. Had
    // it taken the slot, character 2 would be unlocked in place of 3.
    eng::Object* late = eng::CreateObject("LateCard", &shop->transform());
    late->AddComponent<Characterupgradestatus>()->Characterindexvalue = 2;
    advance(eng::AdService::kDefaultShowDuration + 0.2f);
    EXPECT_TRUE(StoreManager::GetcharacterStatus(3));
    EXPECT_FALSE(StoreManager::GetcharacterStatus(2));
    EXPECT_EQ(StoreManager::Characterselected.get(), 3);
}

TEST_F(ShopTest, ThePreviewsShowHalfASecondAfterOpeningAndClosingCancelsThem) {
    load(0);
    EXPECT_FALSE(on("Boy"));
    advance(0.5f);
    EXPECT_TRUE(on("Boy") && on("GirlPreview"));
    shop->Close();
    EXPECT_FALSE(UIController::IsGamePause);
    shop->Open();
    // Closed after 0.2 s of the half second. The 0.5 s that follow outlast the remaining 0.3 s, so
    // a preview that was not cancelled would show up by then.
    advance(0.2f);
    shop->Close();
    advance(0.5f);
    EXPECT_FALSE(on("Boy"));
    EXPECT_FALSE(on("GirlPreview"));
}

TEST_F(ShopTest, TheCoinsVideoPays5000CoinsTwoSecondsAfterTheReward) {
    load(10);
    // Sets the reward flag directly, so no AdManager or video is needed; the shop picks the flag
    // up by itself in a later frame.
    shop->Isvideowatched = true;
    advance(1.9f);
    EXPECT_EQ(StoreManager::GET_COINS(), 10);
    advance(0.2f);
    // 2.1 s have passed by now. The exact sum 10 + 5000 also fails if the flag is paid out more
    // than once.
    EXPECT_EQ(StoreManager::GET_COINS(), 5010);
}

// ---------------- settings ----------------

class SettingsTest : public AppTest {
protected:
    // Builds a sound manager with its background source and a settings page whose four switch
    // objects can be looked up by name. `startActive` sets whether the page is active in the scene
    // as loaded.
    void load(bool startActive) {
        app->scenes().LoadFromText(R"({"objects":[
          {"name":"Sound","components":[{"type":"SoundManager","BgSource":"#bg/AudioSource","InGame":"InGame"}],
           "children":[{"name":"Bg","id":"bg","components":[{"type":"AudioSource"}]}]},
          {"name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[
          {"name":"Settings","id":"settings","active":)" +
                                   std::string(startActive ? "true" : "false") +
                                   R"(,"components":[{"type":"RectTransform"},
            {"type":"Settingspagehandler","Musiconbutton":"#mon","Musicoffbutton":"#moff",
             "Soundonbutton":"#son","Soundoffbutton":"#soff"}],
           "children":[{"name":"MusicOn","id":"mon","components":[{"type":"RectTransform"}]},
             {"name":"MusicOff","id":"moff","components":[{"type":"RectTransform"}]},
             {"name":"SoundOn","id":"son","components":[{"type":"RectTransform"}]},
             {"name":"SoundOff","id":"soff","components":[{"type":"RectTransform"}]}]}]}]})");
        page = eng::FindObject("Canvas/Settings")->GetComponent<Settingspagehandler>();
        bg = eng::FindObject("Sound/Bg")->GetComponent<eng::AudioSource>();
        frame();
    }
    bool on(const char* name) {
        return eng::FindObject(std::string("Canvas/Settings/") + name)->activeSelf();
    }
    Settingspagehandler* page = nullptr;
    eng::AudioSource* bg = nullptr;
};

TEST_F(SettingsTest, TheSwitchesAreStoredAsOnOrOffAndReadBack) {
    // The stored word names the button pressed, not audible sound: pressing MusicOn stores "On"
    // and silences the music, and pressing MusicOff starts it again. GetMusic() is true for "On",
    // so callers must not read it as "music is playing".
    load(false);
    struct Case {
        void (Settingspagehandler::*press)();
        const char* key;
        const char* value;
        bool (*read)();
    };
    const Case cases[] = {
        {&Settingspagehandler::MusicOnbuttonfunc, "Musicstatus", "On",
         &Settingspagehandler::GetMusic},
        {&Settingspagehandler::MusicOffbuttonfunc, "Musicstatus", "Off",
         &Settingspagehandler::GetMusic},
        {&Settingspagehandler::SoundOnbuttonfunc, "Soundstatus", "On",
         &Settingspagehandler::GetSound},
        {&Settingspagehandler::SoundOffbuttonfunc, "Soundstatus", "Off",
         &Settingspagehandler::GetSound},
        {&Settingspagehandler::VibrateOnbuttonfunc, "Vibratestatus", "On",
         &Settingspagehandler::GetVibration},
        {&Settingspagehandler::VibrateOffbuttonfunc, "Vibratestatus", "Off",
         &Settingspagehandler::GetVibration},
    };
    // For each key "On" is stored before "Off", so the second press has to overwrite a value and
    // cannot pass on a leftover.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        (page->*c.press)();
        EXPECT_EQ(eng::Prefs::GetString(c.key, ""), c.value);
        EXPECT_EQ(c.read(), std::string(c.value) == "On");
    }
    // The switch just pressed disappears and its opposite takes its place, so the visible one is
    // always the next possible press.
    page->MusicOnbuttonfunc();
    EXPECT_TRUE(on("MusicOff"));
    EXPECT_FALSE(on("MusicOn"));
    page->SoundOnbuttonfunc();
    EXPECT_TRUE(on("SoundOff"));
    EXPECT_FALSE(on("SoundOn"));
}

TEST_F(SettingsTest, MusicStopsWhenSilencedAndRestartsFromTheBeginningOnOpening) {
    load(false);
    page->MusicOnbuttonfunc();
    EXPECT_FALSE(bg->isPlaying());
    page->MusicOffbuttonfunc();
    EXPECT_TRUE(bg->isPlaying());
    EXPECT_TRUE(bg->loop);
    // Moves playback well past 0.1 s, so the low time read after reopening can only come from a
    // restart. No frame runs between Open() and that check.
    advance(1.0f);
    page->Close();
    page->Open();
    EXPECT_LT(bg->time(), 0.1f);
    EXPECT_TRUE(bg->isPlaying());
}

TEST_F(SettingsTest, TheFirstOpeningShowsThePageAndBackResumesTheLevel) {
    // A page that loads inactive gets its first-frame calls only once it is opened, while an
    // active one gets them during load(). Both must end up hidden at first and visible after
    // Open().
    for (bool startActive : {false, true}) {
        SCOPED_TRACE(startActive);
        app.reset();
        SetUp();
        load(startActive);
        EXPECT_FALSE(page->gameObject()->activeSelf());  // starts hidden either way
        UIController::IsGamePause = true;
        page->Open();
        // Lets those first-frame calls run after the opening; if they hid the page at that point,
        // the first opening would seem to do nothing.
        frame();
        EXPECT_TRUE(page->gameObject()->activeSelf());
        EXPECT_TRUE(on("MusicOn"));  // fresh install: both channels audible
        EXPECT_TRUE(on("SoundOn"));
        page->Backbuttonfunc();
        EXPECT_FALSE(page->gameObject()->activeSelf());
        EXPECT_FALSE(UIController::IsGamePause);
    }
}

}  // namespace
