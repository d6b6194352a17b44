// Coin counter, item entrances, sound player and button clicks.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/meta/Settingspagehandler.h"
#include "game/meta/SoundManager.h"
#include "game/meta/UIitemanimation.h"
#include "game/meta/UpdateMyCoins.h"
#include "game/state/StoreManager.h"
#include "support/AppFixture.h"

namespace {

using testsupport::AppTest;

// The item is loaded inactive, so each test chooses the moment of activation, and all entrance
// times below count from there.
class ItemTest : public AppTest {
protected:
    // One inactive item on an overlay canvas at canvas point (300, 700), tinted red, scale 3.
    UIitemanimation* item(const std::string& type, const std::string& direction = "Left") {
        // The type and direction are pasted into the JSON unescaped, so they must be plain words.
        // The offset (-240, -260) puts the item at (300, 700) because its anchor is at (540, 960).
        // Red and scale 3 differ from the end values of the entrances, white and 1, so a test can
        // tell a finished entrance from an untouched item.
        app->scenes().LoadFromText(R"({"objects":[{"name":"Canvas","components":[{"type":"Canvas"},
          {"type":"RectTransform"}],"children":[{"name":"Item","active":false,"scale":3,
          "components":[{"type":"RectTransform","sizeDelta":[100,100],"anchoredPosition":[-240,-260]},
            {"type":"Image","color":"#ff0000"},
            {"type":"UIitemanimation","Currentanimationtype":")" +
                                   type + R"(","Currentanimationmovedirection":")" + direction +
                                   R"("}]}]}]})");
        eng::Object* o = eng::FindObject("Canvas/Item");
        return o->GetComponent<UIitemanimation>();
    }
};

TEST_F(ItemTest, AlphaItemFadesInFromTransparentBlackToOpaqueWhite) {
    UIitemanimation* a = item("Alpha");
    // No frame runs between the activation and the colour check, so the start colour must be set
    // during the activation itself; otherwise the red would show first.
    a->gameObject()->SetActive(true);
    auto* image = a->GetComponent<eng::Image>();
    EXPECT_EQ(image->color, eng::Color(0, 0, 0, 0));
    advance(0.55f);  // 0.1 s to the call, then the 0.5 s delay
    EXPECT_LT(image->color.a, 0.2f);
    // Now 1.15 s after activation. The fade could start at 0.6 s at the earliest and must be over;
    // comparing the whole colour also proves that the scene's red is gone.
    advance(0.6f);
    EXPECT_EQ(image->color, eng::Color::White());
}

TEST_F(ItemTest, ScaleItemGrowsToOneAndIsSetBackWhenDeactivated) {
    UIitemanimation* s = item("scale");
    eng::Transform& t = s->transform();
    s->gameObject()->SetActive(true);
    EXPECT_EQ(t.localScale(), (eng::Vec3{0, 0, 0}));
    advance(1.2f);
    // The entrance ends at scale 1, not at the 3 the scene gave the item.
    EXPECT_EQ(t.localScale(), (eng::Vec3{1, 1, 1}));
    // Deactivated mid-entrance: restored at once, the pending motion is dropped.
    s->gameObject()->SetActive(false);
    s->gameObject()->SetActive(true);
    // 0.3 s is still inside the wait before the growth starts, so the item is stopped while small.
    advance(0.3f);
    s->gameObject()->SetActive(false);
    EXPECT_EQ(t.localScale(), (eng::Vec3{1, 1, 1}));
    // Runs past the moment at which the dropped entrance would have moved the item; a motion left
    // over would change the scale here.
    advance(1.0f);
    EXPECT_EQ(t.localScale(), (eng::Vec3{1, 1, 1}));
}

TEST_F(ItemTest, MoveItemSlidesInFromItsSideToItsRestingPlace) {
    // The direction names the side the item comes from. Only the coordinate along that axis is
    // replaced by 1500 or -1500; the other keeps its resting value, as in "Up": x stays 300 and y
    // starts at 1500.
    const std::pair<const char*, eng::Vec2> cases[] = {{"Up", {300, 1500}},
                                                       {"Down", {300, -1500}},
                                                       {"Left", {-1500, 700}},
                                                       {"Right", {1500, 700}}};
    for (auto [direction, start] : cases) {
        // The old app is destroyed before the new one is built. With the assignment alone,
        // make_unique would construct the second app while the first still existed.
        app.reset();
        app = std::make_unique<eng::App>(testsupport::DefaultOptions());
        UIitemanimation* m = item("Move", direction);
        eng::Transform& t = m->transform();
        m->gameObject()->SetActive(true);
        // The resting place must be recorded before the item is moved to its start, since the
        // slide ends there.
        EXPECT_EQ(m->intitalpos, (eng::Vec3{300, 700, 0})) << direction;
        EXPECT_NEAR(t.position().x, start.x, 1e-3f) << direction;
        EXPECT_NEAR(t.position().y, start.y, 1e-3f) << direction;
        advance(0.55f);
        EXPECT_NEAR(t.position().y, start.y, 1e-3f) << direction;  // still waiting
        advance(0.6f);  // 0.1 + 0.5 + 0.5 s after activation
        EXPECT_NEAR(t.position().x, 300, 1e-3f) << direction;
        EXPECT_NEAR(t.position().y, 700, 1e-3f) << direction;
    }
}

TEST_F(ItemTest, MoveItemStoppedMidwayStaysWhereItWas) {
    UIitemanimation* m = item("Move", "Up");
    m->gameObject()->SetActive(true);
    // The slide runs from 0.6 s to 1.1 s, so 0.75 s is 0.15 s into it and y lies strictly between
    // 1500 and 700.
    advance(0.75f);
    m->gameObject()->SetActive(false);
    // Read after the deactivation, so a jump back to the resting place would already show. Unlike
    // the scale item, a move item is not set back.
    float y = m->transform().position().y;
    EXPECT_GT(y, 700);
    EXPECT_LT(y, 1500);
    advance(1.0f);
    EXPECT_EQ(m->transform().position().y, y);
}

class CounterTest : public AppTest {
protected:
    // Set the stored coins before calling this, because the label takes its first number from
    // them. The frame runs before Obj is read. The pointer belongs to the scene, so it must not
    // outlive a reload.
    UpdateMyCoins* counter() {
        app->scenes().LoadFromText(R"({"objects":[{"name":"Counter","components":[
          {"type":"Text","text":"?"},{"type":"UpdateMyCoins","CoinsTxt":"#c/Text"}],"id":"c"}]})");
        frame();
        return UpdateMyCoins::Obj.get();
    }
};

TEST_F(CounterTest, ShowsTheStoredTotalAndCountsUpToANewOne) {
    StoreManager::SET_COINS(50);
    UpdateMyCoins* c = counter();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->CoinsTxt->text, "50");
    // The target is passed in and the store is credited only afterwards, so the count has to start
    // from the 50 on show. It waits about 0.5 s, then passes 150, the middle of 50 and 250, at 1.0
    // s.
    c->UpdateCoinsWithTween(250);
    StoreManager::ADDCOINS(200);  // credited just after the count-up starts
    advance(0.45f);
    EXPECT_EQ(c->CoinsTxt->text, "50");
    advance(0.55f);  // halfway
    EXPECT_NEAR(std::stoi(c->CoinsTxt->text), 150, 5);
    advance(0.6f);
    EXPECT_EQ(c->CoinsTxt->text, "250");
}

TEST_F(CounterTest, CountUpToTheSameTotalShowsItTheWholeTime) {
    StoreManager::SET_COINS(777);
    UpdateMyCoins* c = counter();
    c->UpdateCoinsWithTween(777);
    // Twelve steps of 0.15 s cover 1.8 s, which spans the wait and the whole count. A count that
    // began at zero would show a smaller number in between.
    for (int i = 0; i < 12; ++i) {
        advance(0.15f);
        EXPECT_EQ(c->CoinsTxt->text, "777") << i;
    }
}

TEST_F(CounterTest, WithoutALabelNothingHappens) {
    app->scenes().LoadFromText(
        R"({"objects":[{"name":"C","components":[{"type":"UpdateMyCoins"}]}]})");
    frame();
    // There is no expectation here: the test passes if these calls and the two seconds after them
    // get by with CoinsTxt unset.
    UpdateMyCoins::Obj->UpdateCoins();
    UpdateMyCoins::Obj->UpdateCoinsWithTween(10);
    UpdateMyCoins::Obj->OnUpdateProcess(3);
    advance(2);
}

class SoundTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // None of the three sources plays on awake, so whatever is heard was asked for by a test.
        // The button names its click target by the id "probe", which the text declares only later.
        app->scenes().LoadFromText(R"({"objects":[
          {"name":"Sound","components":[{"type":"SoundManager","BgSource":"#bg/AudioSource",
            "CharacterSource":"#ch/AudioSource","OtherSource":"#fx/AudioSource",
            "InGame":"InGame","Button":"Button","Coins":"Coins","Key":"Key","Bomb":"Bomb"}],
           "children":[
            {"id":"bg","name":"Bg","components":[{"type":"AudioSource","playOnAwake":false}]},
            {"id":"ch","name":"Ch","components":[{"type":"AudioSource","playOnAwake":false}]},
            {"id":"fx","name":"Fx","components":[{"type":"AudioSource","playOnAwake":false}]}]},
          {"name":"Canvas","components":[{"type":"Canvas"},{"type":"RectTransform"}],"children":[
            {"name":"Btn","components":[{"type":"RectTransform"},{"type":"Image"},
              {"type":"Button","onClick":["#probe/ClickProbe.Clicked"]},{"type":"ButtonSound"}]},
            {"id":"probe","name":"Probe","components":[{"type":"ClickProbe"}]}]}]})");
        frame();
        sm = SoundManager::Obj.get();
    }
    eng::AudioSystem& audio() { return app->Get<eng::AudioSystem>(); }
    SoundManager* sm = nullptr;
};

// Records whether the button's click sound had started when the click ran.
class ClickProbe : public eng::Component {
public:
    // -1 means that the click never ran, which keeps that case apart from 0, a click that ran
    // before the sound.
    int buttonSoundsAtClick = -1;
    void Clicked() {
        buttonSoundsAtClick = eng::App::current().Get<eng::AudioSystem>().playCount("Button");
    }
    // The scene text binds the click by this string, so it must match the "Clicked" in onClick.
    static void Reflect(eng::TypeBuilder<ClickProbe>& t) {
        t.method("Clicked", &ClickProbe::Clicked);
    }
};
ENG_COMPONENT(ClickProbe)

TEST(SwitchReaders, OnlyTheExactTextOnMutes) {
    // "On" is the muting value: these readers return true when the sound is off. Other spellings,
    // the empty text and a missing entry all read as false.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {std::nullopt, false}, {"On", true},  {"Off", false},
        {"on", false},         {"ON", false}, {"", false}};
    for (const auto& [value, on] : cases) {
        // A new app for each case, so that a value stored by one case is not carried into the
        // "absent" one.
        eng::App app(testsupport::DefaultOptions());
        if (value) {
            eng::Prefs::SetString("Musicstatus", *value);
            eng::Prefs::SetString("Soundstatus", *value);
            eng::Prefs::SetString("Vibratestatus", *value);
        }
        EXPECT_EQ(Settingspagehandler::GetMusic(), on) << value.value_or("absent");
        EXPECT_EQ(Settingspagehandler::GetSound(), on) << value.value_or("absent");
        EXPECT_EQ(Settingspagehandler::GetVibration(), on) << value.value_or("absent");
        // Reading must not write a default: the key exists afterwards exactly when the case stored
        // it.
        EXPECT_FALSE(eng::Prefs::HasKey("Musicstatus") != value.has_value());  // nothing stored
    }
}

TEST_F(SoundTest, EffectsShareOneSourceAndTheLastAskedIsHeard) {
    // Both requests fall into the same frame and go to the same source, so the second clip
    // replaces the first.
    sm->PlayOtherSound(sm->Key, false, 1);
    sm->PlayOtherSound(sm->Coins, false, 1);
    frame();
    EXPECT_EQ(audio().playingNow(), std::vector<std::string>{"Coins"});
}

TEST_F(SoundTest, MutedEffectsStopWhatPlaysAndPlayNothing) {
    sm->PlayOtherSound(sm->Bomb, false, 1);
    frame();
    ASSERT_TRUE(audio().isPlaying("Bomb"));
    eng::Prefs::SetString("Soundstatus", "On");
    // While muted, the request for Coins also has to silence the Bomb that is still playing, not
    // just skip its own clip.
    sm->PlayOtherSound(sm->Coins, false, 1);
    frame();
    EXPECT_TRUE(audio().playingNow().empty());
    EXPECT_EQ(audio().playCount("Coins"), 0);
    // A given source logs what it did.
    sm->PlayOtherSound(sm->CharacterSource.get(), sm->Key, false, 1);
    EXPECT_TRUE(eng::Log::Contains("Sound Stop..."));
    eng::Prefs::SetString("Soundstatus", "Off");
    sm->PlayOtherSound(sm->CharacterSource.get(), sm->Key, false, 1);
    EXPECT_TRUE(eng::Log::Contains("Sound play..."));
    // The cutter plays whatever the switches say.
    eng::Prefs::SetString("Soundstatus", "On");
    sm->PlayCutterSound(sm->CharacterSource.get(), sm->Bomb);
    frame();
    EXPECT_TRUE(audio().isPlaying("Bomb"));
    EXPECT_TRUE(eng::Log::Contains("PlayCutterSound  play..."));
}

TEST_F(SoundTest, MutedMusicStopsAndStartsNone) {
    sm->PlayBgSound(sm->InGame, true);
    frame();
    ASSERT_TRUE(audio().isPlaying("InGame"));
    EXPECT_TRUE(sm->BgSource->loop);
    eng::Prefs::SetString("Musicstatus", "On");
    // Asking again while muted is what stops the music; the test makes no other call after
    // changing the switch.
    sm->PlayBgSound(sm->InGame, true);
    frame();
    EXPECT_FALSE(audio().isPlaying("InGame"));
}

TEST_F(SoundTest, ButtonSoundPlaysOnPressBeforeTheClick) {
    eng::Object* btn = eng::FindObject("Canvas/Btn");
    app->PressObject(btn);
    // Counted while the button is still held down, so the sound belongs to the press and not to
    // the release.
    EXPECT_EQ(audio().playCount("Button"), 1);
    app->ReleasePointer();
    auto* probe = eng::FindObject("Canvas/Probe")->GetComponent<ClickProbe>();
    // Exactly 1: the sound had started when the click ran, and the release added no second one.
    EXPECT_EQ(probe->buttonSoundsAtClick, 1);
}

}  // namespace
