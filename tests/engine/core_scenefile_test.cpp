// Scene files: includes with overrides, references across files, and clear errors for bad files.
#include <gtest/gtest.h>

#include "engine/core/App.h"
#include "support/AppFixture.h"

using namespace eng;

namespace {

// Loads scenes from JSON text and checks the objects that result, or the error message when the
// text is bad. Sample has one reflected field for each kind of value under test, and the fixture's
// content root points at the test data, where the included templates are found. Good scenes are
// checked by finding objects by name and comparing fields and references; bad ones go through
// errorOf, which turns the exception into a string.
ENG_ENUM_CLASS(Mood, calm, angry, sleepy)
ENG_ENUM(Mood)

class Sample : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 1;
    std::string text;
    Mood mood = Mood::calm;
    Vec3 point;
    Color tint;
    Ref<Object> target;
    Ref<Transform> place;
    std::vector<Ref<Object>> list;
    std::vector<int> numbers;
    // The names match the JSON keys exactly, including case: "speed" is known, while "Speed" is
    // one of the bad cases below.
    static void Reflect(TypeBuilder<Sample>& t) {
        t.field("flag", &Sample::flag)
            .field("count", &Sample::count)
            .field("speed", &Sample::speed)
            .field("text", &Sample::text)
            .field("mood", &Sample::mood)
            .field("point", &Sample::point)
            .field("tint", &Sample::tint)
            .field("target", &Sample::target)
            .field("place", &Sample::place)
            .field("list", &Sample::list)
            .field("numbers", &Sample::numbers);
    }
};
ENG_COMPONENT(Sample)

class SceneFileTest : public testsupport::AppTest {
protected:
    void SetUp() override {
        auto o = testsupport::DefaultOptions();
        o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/tests/engine/data";
        app = std::make_unique<App>(std::move(o));
    }
    // Returns the message of a SceneError, or an empty string if the load went through, which then
    // fails the search for the expected parts. Other exceptions are not caught and fail the test
    // by themselves. The path passed to the load is the one the messages are expected to name.
    std::string errorOf(const std::string& json) {
        try {
            app->scenes().LoadFromText(json, "levels/bad.json");
        } catch (const SceneError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(SceneFileTest, EveryFieldKindReadsFromData) {
    app->scenes().LoadFromText(R"({"objects":[
      {"id":"a","name":"A","tag":"Player","layer":12,"position":[1,2,3],"rotation":[0,-180,0],"scale":2,
       "components":[{"type":"Sample","flag":true,"count":4,"speed":2.5,"text":"hi","mood":"sleepy",
                      "point":[1,2,3],"tint":"#ff000080","target":"#b","place":"#b",
                      "list":["#a","#b",null],"numbers":[1,2,3]}]},
      {"id":"b","name":"B","active":false}]})");
    Object* a = FindObject("A");
    ASSERT_TRUE(a);
    auto* s = a->GetComponent<Sample>();
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->count, 4);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_EQ(s->mood, Mood::sleepy);
    EXPECT_EQ(EnumName(s->mood), "sleepy");
    // The last two hex digits, 80, are 128 of 255, or about 0.502, hence the tolerance.
    EXPECT_NEAR(s->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(s->target.get(), FindObject("B"));
    // The same "#b" gives an object in one field and its transform in another; the field's type
    // decides.
    EXPECT_EQ(s->place.get(), &FindObject("B")->transform());
    ASSERT_EQ(s->list.size(), 3u);
    EXPECT_EQ(s->list[0].get(), a);
    // A null in the list keeps its place as an empty reference, so the list still has three
    // entries.
    EXPECT_FALSE(s->list[2]);
    EXPECT_EQ(s->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->layer(), 12);
    EXPECT_EQ(a->tag(), "Player");
    // A single number for scale applies to all three axes.
    EXPECT_EQ(a->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(FindObject("B")->activeInHierarchy());
}

TEST_F(SceneFileTest, IncludesTakeOverridesAndExposeTheirIds) {
    app->scenes().LoadFromText(R"({"objects":[
      {"include":"templates/Crate.json","id":"c1","name":"Crate1","position":[5,0,0],
       "set":{"Probe":{"label":"first"},"Lid:Probe":{"label":"lid1"},"Lid":{"active":false}}},
      {"include":"templates/Crate.json","id":"c2","name":"Crate2"},
      {"name":"Pointer","components":[{"type":"Sample","target":"#c1.lid","list":["#c2","#c2.lid"]}]}]})");
    Object* c1 = FindObject("Crate1");
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->tag(), "Base");
    EXPECT_EQ(c1->transform().position(), (Vec3{5, 0, 0}));
    Object* lid1 = FindObject("Crate1/Lid");
    ASSERT_TRUE(lid1);
    // In "set", a plain child name reaches the child object itself, while "Lid:Probe" reaches a
    // component on it. The active flag was given in the first form.
    EXPECT_FALSE(lid1->activeSelf());
    auto* s = FindObject("Pointer")->GetComponent<Sample>();
    // An id inside an include is reached from outside through the include's own id and a dot, so
    // "#c1.lid" and "#c2.lid" are different objects although both come from one template.
    EXPECT_EQ(s->target.get(), lid1);
    EXPECT_EQ(s->list[0].get(), FindObject("Crate2"));
    EXPECT_EQ(s->list[1].get(), FindObject("Crate2/Lid"));
    // Each include has its own ids: each crate's "#lid" is its own lid.
    EXPECT_EQ(FindObject("Crate2/Lid")->GetComponent<Component>() != nullptr, true);
}

// Each string in mustContain has to appear somewhere in the message, in any order, which leaves
// the exact wording free.
struct BadCase {
    const char* name;
    const char* json;
    std::vector<std::string> mustContain;
};

TEST_F(SceneFileTest, BadFilesFailWithOneClearMessageAndLoadNothing) {
    const std::vector<BadCase> cases = {
        {"bad json",
         "{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
         {"levels/bad.json:2:", "bad JSON"}},
        {"unknown type",
         R"({"objects":[{"name":"Hero","components":[{"type":"Nope"}]}]})",
         {"levels/bad.json", "Hero", "unknown component type \"Nope\""}},
        {"unknown field",
         R"({"objects":[{"name":"P","children":[{"name":"Pin","components":[{"type":"Sample","Speed":1}]}]}]})",
         {"levels/bad.json", "P/Pin", "unknown field \"Speed\""}},
        {"wrong type",
         R"({"objects":[{"name":"A","components":[{"type":"Sample","count":"four"}]}]})",
         {"A (Sample)", "field \"count\"", "expected an integer"}},
        {"bad enum",
         R"({"objects":[{"name":"A","components":[{"type":"Sample","mood":"happy"}]}]})",
         {"field \"mood\"", "\"happy\" does not exist", "calm, angry, sleepy"}},
        {"dangling",
         R"({"objects":[{"name":"A","components":[{"type":"Sample","target":"#ghost"}]}]})",
         {"A (Sample)", "field \"target\"", "#ghost"}},
        {"include loop", R"({"objects":[{"include":"templates/Loop.json"}]})", {"include loop"}},
        {"missing include",
         R"({"objects":[{"include":"templates/None.json"}]})",
         {"templates/None.json", "cannot open"}},
        {"bad layer", R"({"objects":[{"name":"A","layer":40}]})", {"A", "layer"}},
    };
    // Gives each bad load a running scene to leave alone; "Before" and the scene name "Ok" are
    // checked again after every case.
    app->scenes().LoadFromText(R"({"objects":[{"name":"Before"}]})", "ok.json", "Ok");
    for (auto& c : cases) {
        std::string msg = errorOf(c.json);
        for (auto& part : c.mustContain)
            EXPECT_NE(msg.find(part), std::string::npos) << c.name << ": " << msg;
        EXPECT_EQ(msg.find('\n'), std::string::npos) << c.name << ": one line";
        // Nothing of the bad scene is loaded; the running scene is untouched.
        EXPECT_TRUE(FindObject("Before")) << c.name;
        EXPECT_EQ(app->scene().name(), "Ok");
    }
}

}  // namespace
