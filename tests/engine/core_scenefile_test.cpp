// Scene files: includes with overrides, references across files, and clear errors for bad files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/App.h"
#include "support/AppFixture.h"

using namespace eng;

namespace {

// Loads scenes from JSON text through an App and checks the objects, component fields and
// references that result, or the text of the SceneError. Sample offers fields of many kinds for
// the JSON to fill, and Waker appends a line to the global g_woken when it awakes, which shows
// both the order of waking and what was reachable by then. Since g_woken outlives a scene, a test
// that reads it clears it after loading and before activating anything. The fixture's App reads
// include files from the test data folder, while the read-ahead test writes its own files and runs
// its own App.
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
    // Both reference kinds take the same "#id" text: for "#b" this one gives the object B and the
    // next gives B's Transform.
    Ref<Object> target;
    Ref<Transform> place;
    std::vector<Ref<Object>> list;
    std::vector<int> numbers;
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

// Records its creation: how many children its object has by then and what its references read.
std::vector<std::string> g_woken;
class Waker : public Component {
public:
    std::string label;
    Ref<Object> target, outside;
    void Awake() override {
        // An empty reference prints as "-", so a door without an outside reference gives "door1
        // kids=0 target=Room1 outside=-". A target that was not yet created or linked at this
        // moment would show up the same way.
        g_woken.push_back(label + " kids=" + std::to_string(transform().childCount()) +
                          " target=" + (target ? target->name() : "-") +
                          " outside=" + (outside ? outside->name() : "-"));
    }
    static void Reflect(TypeBuilder<Waker>& t) {
        t.field("label", &Waker::label)
            .field("target", &Waker::target)
            .field("outside", &Waker::outside);
    }
};
ENG_COMPONENT(Waker)

class SceneFileTest : public testsupport::AppTest {
protected:
    // Builds the App here with its content root at the test data, so an include such as
    // "templates/Crate.json" is looked up below tests/engine/data.
    void SetUp() override {
        auto o = testsupport::DefaultOptions();
        o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/tests/engine/data";
        app = std::make_unique<App>(std::move(o));
    }
    // Returns the message of the SceneError, or an empty string when the scene loads. A bad scene
    // that is wrongly accepted therefore fails the caller's search for message parts. Messages
    // about the text itself carry the name given here, "levels/bad.json".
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
    // Object a refers to "#b" before b appears in the list, so references can only be settled once
    // all objects of the file are known. B is inactive and must still be found, both by reference
    // and by FindObject.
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
    // The last two hex digits are alpha: 0x80 is 128, and 128 / 255 is about 0.502, hence the
    // tolerance.
    EXPECT_NEAR(s->tint.a, 0.5f, 0.01f);
    EXPECT_EQ(s->target.get(), FindObject("B"));
    EXPECT_EQ(s->place.get(), &FindObject("B")->transform());
    // The null entry keeps its place as an empty reference, so the list has three elements and not
    // two.
    ASSERT_EQ(s->list.size(), 3u);
    EXPECT_EQ(s->list[0].get(), a);
    EXPECT_FALSE(s->list[2]);
    EXPECT_EQ(s->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->layer(), 12);
    EXPECT_EQ(a->tag(), "Player");
    // A single number for "scale" fills all three axes.
    EXPECT_EQ(a->transform().localScale(), (Vec3{2, 2, 2}));
    EXPECT_FALSE(FindObject("B")->activeInHierarchy());
}

TEST_F(SceneFileTest, IncludesTakeOverridesAndExposeTheirIds) {
    // Keys in "set" are paths inside the included file: "Probe" is a component on its root, "Lid"
    // a child object, and "Lid:Probe" the component on that child. From outside, "#c1.lid" reaches
    // the id "lid" within the include whose id is "c1".
    app->scenes().LoadFromText(R"({"objects":[
      {"include":"templates/Crate.json","id":"c1","name":"Crate1","position":[5,0,0],
       "set":{"Probe":{"label":"first"},"Lid:Probe":{"label":"lid1"},"Lid":{"active":false}}},
      {"include":"templates/Crate.json","id":"c2","name":"Crate2"},
      {"name":"Pointer","components":[{"type":"Sample","target":"#c1.lid","list":["#c2","#c2.lid"]}]}]})");
    Object* c1 = FindObject("Crate1");
    ASSERT_TRUE(c1);
    // The entry states no tag, so this one comes from the included file, while the name and
    // position come from the entry.
    EXPECT_EQ(c1->tag(), "Base");
    EXPECT_EQ(c1->transform().position(), (Vec3{5, 0, 0}));
    Object* lid1 = FindObject("Crate1/Lid");
    ASSERT_TRUE(lid1);
    EXPECT_FALSE(lid1->activeSelf());
    auto* s = FindObject("Pointer")->GetComponent<Sample>();
    EXPECT_EQ(s->target.get(), lid1);
    EXPECT_EQ(s->list[0].get(), FindObject("Crate2"));
    EXPECT_EQ(s->list[1].get(), FindObject("Crate2/Lid"));
    // Each include has its own ids: each crate's "#lid" is its own lid.
    EXPECT_EQ(FindObject("Crate2/Lid")->GetComponent<Component>() != nullptr, true);
}

// A hall with an inactive room included from a file, lazily or not.
std::string RoomScene(bool lazy) {
    // The text is cut in two around the flag, so only Room1 follows the parameter; Room2 is lazy
    // in both variants. Pointer refers to "#r1", which has to resolve even while the room's file
    // is unread.
    return std::string(R"({"objects":[{"name":"Hall","id":"hall"},
      {"name":"Rooms","children":[
        {"include":"templates/Room.json","id":"r1","name":"Room1","active":false,"lazy":)") +
           (lazy ? "true" : "false") + R"(,
         "position":[5,0,0],"set":{"Door:Waker":{"label":"door1"}}},
        {"include":"templates/Room.json","id":"r2","name":"Room2","active":false,"lazy":true}]},
      {"name":"Pointer","components":[{"type":"Sample","target":"#r1"}]}]})";
}

// What a room is once active: the creation order and what each object holds.
std::string Describe(Object& room) {
    // Takes the waking order from g_woken, so the caller has to clear that list and activate the
    // room first. std::to_string writes six decimals, which is why an x of 5 reads "5.000000" in
    // the expected text.
    std::string out = room.name() + " " + room.tag() + " at " +
                      std::to_string(room.transform().position().x) + "," +
                      std::to_string(room.transform().position().y) + ":";
    for (auto& w : g_woken)
        out += " [" + w + "]";
    for (Transform* ch : room.transform().children())
        out += " child " + ch->object().name() +
               (ch->object().activeInHierarchy() ? " active" : " inactive");
    return out;
}

TEST_F(SceneFileTest, LazyIncludesReadOnFirstActivationAsEagerOnesDoAtLoad) {
    std::string described[2];
    // The bool doubles as the index below: the eager run fills described[0] and the lazy run
    // described[1]. Each pass loads the whole scene anew.
    for (bool lazy : {false, true}) {
        app->scenes().LoadFromText(RoomScene(lazy), "levels/rooms.json");
        g_woken.clear();
        // A path that ends at the room itself does not make its file be read; the child count of 0
        // below depends on that. A path that goes on into the room does, as the next test shows.
        Object* room = FindObject("Rooms/Room1");
        ASSERT_TRUE(room);
        EXPECT_EQ(FindObject("Pointer")->GetComponent<Sample>()->target.get(), room);
        EXPECT_EQ(room->transform().childCount(), lazy ? 0 : 1) << "read only when needed";
        EXPECT_FALSE(room->activeInHierarchy());
        room->SetActive(true);
        described[lazy] = Describe(*room);
        EXPECT_FALSE(room->hasDeferred());
    }
    // The entry's name, position and "set" win over the file's; the file's tag and ids stay;
    // every object exists before the first wakes; the including file's ids are in reach.
    EXPECT_EQ(described[1], described[0]);
    // Comparing the two runs alone would pass if both were wrong in the same way, so the text is
    // also spelled out. The room wakes before its door and yet reads target=Door, so the door
    // already existed by then.
    EXPECT_EQ(described[1],
              "Room1 Base at 5.000000,0.000000: [room kids=1 target=Door outside=Hall] "
              "[door1 kids=0 target=Room1 outside=-] child Door active");
}

TEST_F(SceneFileTest, LazyIncludesReadWhenLookedIntoOrCopiedWithoutWaking) {
    app->scenes().LoadFromText(RoomScene(true), "levels/rooms.json");
    g_woken.clear();
    // Looking for a child below Room1 forces its file to be read, but the room stays inactive and
    // nothing wakes.
    Object* door = FindObject("Rooms/Room1/Door");
    ASSERT_TRUE(door);
    EXPECT_FALSE(door->activeInHierarchy());
    Object* room2 = FindObject("Rooms/Room2");
    // Room2 is still unread here, so the copy can have a child only if copying reads the file
    // first.
    Object* copy = Instantiate(*room2);
    ASSERT_EQ(copy->transform().childCount(), 1);
    EXPECT_EQ(copy->transform().GetChild(0)->object().name(), "Door");
    EXPECT_TRUE(g_woken.empty()) << "the copy keeps the template's inactive flag";
    copy->SetActive(true);
    // References within the room follow the copy, so the door's target is Room2(Clone), while the
    // reference to Hall outside it still points at the original. Room2 has no "set", so the door
    // keeps the label "door" from its file.
    EXPECT_EQ(g_woken, (std::vector<std::string>{"room kids=1 target=Door outside=Hall",
                                                 "door kids=0 target=Room2(Clone) outside=-"}));
}

TEST_F(SceneFileTest, ALazyFileThatCannotBeReadIsLoggedWhenActivated) {
    app->scenes().LoadFromText(
        R"({"objects":[{"include":"templates/Loop.json","name":"L","active":false,"lazy":true}]})",
        "levels/rooms.json");
    Object* l = FindObject("L");
    // The failure must not escape as an exception from SetActive. The object becomes active all
    // the same, and the error goes to the log with the object's name and the file.
    l->SetActive(true);
    EXPECT_TRUE(l->activeInHierarchy());
    bool logged = false;
    for (auto& line : Log::Lines())
        logged = logged || (line.level == LogLevel::Error &&
                            line.text.find("\"L\" not fully read") != std::string::npos &&
                            line.text.find("templates/Loop.json") != std::string::npos);
    EXPECT_TRUE(logged);
}

struct BadCase {
    const char* name;
    const char* json;
    std::vector<std::string> mustContain;
};

TEST_F(SceneFileTest, BadFilesFailWithOneClearMessageAndLoadNothing) {
    // The parts must all occur in the message, in any order. For "bad json" the stray comma stands
    // on the second line of the text, hence ":2:". The last case shows that a lazy include's file
    // must exist at load time, although errors inside such a file wait until it is read.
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
        {"lazy without its active flag",
         R"({"objects":[{"include":"templates/Crate.json","name":"C","lazy":true}]})",
         {"C", "lazy include states its \"name\" and \"active\""}},
        {"lazy and missing",
         R"({"objects":[{"include":"templates/None.json","name":"C","active":false,"lazy":true}]})",
         {"templates/None.json", "does not exist"}},
    };
    // This scene is loaded once and must survive every failing load below; a case that replaced it
    // would also upset the cases after it.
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

// Big included files are parsed ahead on other threads: the objects, references and errors are
// those of a file parsed where it is included, nested big files too.
TEST(SceneFileReadAhead, BigIncludesGiveTheSameObjectsReferencesAndErrors) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time from writing into each other's folder.
    const fs::path root =
        fs::temp_directory_path() / ("latchworks-readahead-" + std::to_string(::getpid()));
    fs::create_directories(root / "templates");
    auto write = [&](const std::string& rel, const std::string& text) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its size is checked or the scene reads it.
        std::ofstream(root / rel) << text;
    };
    // A shelf of 120 boxes (about 9 KB): each box points at the first through the file's ids.
    auto shelf = [](const std::string& inner, bool broken) {
        std::string t = "{\"name\": \"Shelf\", \"children\": [\n";
        for (int i = 0; i < 120; ++i)
            t += std::string(i ? ",\n" : "") + "  {\"id\": \"b" + std::to_string(i) +
                 "\", \"name\": \"Box" + std::to_string(i) +
                 "\", \"components\": [{\"type\": \"Sample\", \"target\": \"#b0\"}]}";
        if (!inner.empty()) t += ",\n  {\"include\": \"" + inner + "\", \"name\": \"Inner\"}";
        t += broken ? "\n  ,, ]}" : "\n]}";
        return t;
    };
    write("templates/Shelf.json", shelf("", false));
    write("templates/Outer.json", shelf("templates/Shelf.json", false));
    write("templates/Broken.json", shelf("", true));
    // Guards the premise of the test: a shelf text that shrank would no longer count as a big
    // file.
    ASSERT_GT(fs::file_size(root / "templates/Shelf.json"), 8u * 1024);

    auto o = testsupport::DefaultOptions();
    o.contentRoot = root.string();
    App app(std::move(o));
    app.scenes().LoadFromText(R"({"objects":[
      {"include":"templates/Outer.json","id":"left","name":"Left"},
      {"include":"templates/Shelf.json","name":"Right"},
      {"name":"Pointer","components":[{"type":"Sample","target":"#left.b7"}]}]})");
    for (const char* path : {"Left/Box119", "Left/Inner/Box119", "Right/Box0"})
        EXPECT_TRUE(FindObject(path)) << path;
    EXPECT_EQ(FindObject("Left/Box5")->GetComponent<Sample>()->target.get(),
              FindObject("Left/Box0"));
    // Outer.json and the Shelf.json inside it both define the id "b0", so Box5 must find the Box0
    // of its own shelf and not the one of the enclosing file.
    EXPECT_EQ(FindObject("Left/Inner/Box5")->GetComponent<Sample>()->target.get(),
              FindObject("Left/Inner/Box0"));
    EXPECT_EQ(FindObject("Pointer")->GetComponent<Sample>()->target.get(), FindObject("Left/Box7"));

    std::string error;
    try {
        // The first include is sound and only the second is broken, so the error must name the
        // right file and still keep the sound part from being loaded.
        app.scenes().LoadFromText(R"({"objects":[{"include":"templates/Shelf.json"},
          {"include":"templates/Broken.json"}]})");
    } catch (const SceneError& e) {
        error = e.what();
    }
    // rfind with position 0 matches only at the start, so the message has to begin with the
    // included file and its line, not with the scene that includes it.
    EXPECT_EQ(error.rfind("templates/Broken.json:122:", 0), 0u) << error;
    EXPECT_NE(error.find("bad JSON"), std::string::npos) << error;
    EXPECT_TRUE(FindObject("Pointer")) << "the running scene is untouched";
    fs::remove_all(root);
}

}  // namespace
