// Bad and hostile content: every wrong value gives one clear error naming the file, the object,
// the component and the field, before it reaches Box2D, Bullet or the drawing; loader limits stop
// deep nesting, include bombs, paths out of the content folder and files that never end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/App.h"
#include "engine/core/ContentData.h"
#include "engine/core/Scene.h"
#include "support/AppFixture.h"

namespace fs = std::filesystem;

namespace {

// One object with one component of `type` whose fields are `fields` (JSON members).
std::string OneComponent(const std::string& type, const std::string& fields) {
    // `fields` is pasted in as raw JSON after a comma, so it must hold at least one member.
    // OneComponent("Look", "\"size\": [1, 1]") becomes {"type": "Look", "size": [1, 1]} inside a
    // single object named Thing, the name the expected messages repeat.
    return R"({"objects": [{"name": "Thing", "components": [{"type": ")" + type + "\", " + fields +
           "}]}]}";
}

struct BadValue {
    // Becomes the last part of the test's name, so it must be unique within the suite and made of
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    std::string scene;
    std::string error;  // the whole message, or its start when it ends with "..."
};

// Joins the running app of AppTest with a BadValue parameter. TEST_P bodies may call GetParam; the
// TEST_F further down shares the fixture but has no parameter to read.
class BadContentTest : public testsupport::AppTest,
                       public ::testing::WithParamInterface<BadValue> {};

// Turns a load into a string so that tests can compare outcomes directly. Just SceneError is
// caught: an exception of another type escapes and fails the test, which keeps the error type part
// of what is checked.
std::string LoadError(eng::App& app, const std::string& text) {
    try {
        // The text comes from memory, so "bad.json" is merely the name the loader reports; the
        // expected messages start with it.
        app.scenes().LoadFromText(text, "bad.json");
    } catch (const eng::SceneError& e) {
        return e.what();
    }
    return "(loaded)";
}

}  // namespace

TEST_P(BadContentTest, IsALoadErrorNamingFileObjectComponentAndField) {
    const BadValue& c = GetParam();
    std::string error = LoadError(*app, c.scene);
    // The size test comes first because size() - 3 is unsigned and would wrap for a shorter
    // string, making substr throw. A message ending in "..." is compared without those three
    // characters: for HugeGrid the match stops right after `field "`, so the loader may name
    // either rows or columns.
    if (c.error.size() > 3 && c.error.substr(c.error.size() - 3) == "...")
        EXPECT_EQ(error.substr(0, c.error.size() - 3), c.error.substr(0, c.error.size() - 3));
    else
        EXPECT_EQ(error, c.error);
    // Matters most for LongValueIsExcerpted and DeepArray, whose inputs run to 100000 characters
    // or more: the message must quote an excerpt, not the whole value.
    EXPECT_LT(error.size(), 400u);
}

// Messages are compared to the letter, number format included, so a changed range or wording must
// be changed here too. Some rows tell apart checks that follow each other: a Look size of 1e8
// fails the wide limit of 1e+06, while 5000 passes that one and fails the narrower 0 to 1000.
// Likewise 1e19 is refused as not an integer, 18446744073709551615 as an integer out of range, and
// 1e400 already by the JSON parser, since a double ends near 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Values, BadContentTest,
    ::testing::Values(
        BadValue{"NegativeDrag", OneComponent("Rigidbody2D", R"("drag": -1)"),
                 "bad.json: Thing (Rigidbody2D): field \"drag\": -1 is out of range (0 to 1e+06)"},
        BadValue{"NegativeAngularDrag3D", OneComponent("Rigidbody", R"("angularDrag": -0.5)"),
                 "bad.json: Thing (Rigidbody): field \"angularDrag\": -0.5 is out of range (0 "
                 "to 1e+06)"},
        BadValue{"NegativeFriction", OneComponent("BoxCollider2D", R"("friction": -0.2)"),
                 "bad.json: Thing (BoxCollider2D): field \"friction\": -0.2 is out of range (0 "
                 "to 1e+06)"},
        BadValue{"NegativeDensity", OneComponent("CircleCollider2D", R"("density": -3)"),
                 "bad.json: Thing (CircleCollider2D): field \"density\": -3 is out of range (0 "
                 "to 1e+06)"},
        BadValue{"NegativeBounce", OneComponent("BoxCollider2D", R"("bounciness": -1)"),
                 "bad.json: Thing (BoxCollider2D): field \"bounciness\": -1 is out of range (0 "
                 "to 1e+06)"},
        BadValue{"HugeColliderSize", OneComponent("BoxCollider2D", R"("size": [1e38, 1])"),
                 "bad.json: Thing (BoxCollider2D): field \"size\": 1e+38 is out of range "
                 "(-1e+06 to 1e+06)"},
        BadValue{"NegativeRadius3D", OneComponent("SphereCollider", R"("radius": -1)"),
                 "bad.json: Thing (SphereCollider): field \"radius\": -1 is out of range (0 to "
                 "10000)"},
        BadValue{"HugeLookSize", OneComponent("Look", R"("size": [1e8, 1])"),
                 "bad.json: Thing (Look): field \"size\": 1e+08 is out of range (-1e+06 to "
                 "1e+06)"},
        BadValue{"LargeLookSize", OneComponent("Look", R"("size": [5000, 1])"),
                 "bad.json: Thing (Look): field \"size\": 5000 is out of range (0 to 1000)"},
        BadValue{"TooManyParticles",
                 OneComponent("ParticleSystem", R"("maxParticles": 2000000000)"),
                 "bad.json: Thing (ParticleSystem): field \"maxParticles\": 2e+09 is out of "
                 "range (0 to 10000)"},
        BadValue{"TooBigBurst", OneComponent("ParticleSystem", R"("burstCount": 1000000)"),
                 "bad.json: Thing (ParticleSystem): field \"burstCount\": 1e+06 is out of range "
                 "(0 to 10000)"},
        BadValue{"HugeGrid", OneComponent("WaterCreator", R"("rows": 100000, "columns": 100000)"),
                 "bad.json: Thing (WaterCreator): field \"..."},
        BadValue{"IntBeyondInt", OneComponent("SpriteRenderer", R"("sortingOrder": 1e19)"),
                 "bad.json: Thing (SpriteRenderer): field \"sortingOrder\": expected an "
                 "integer, got 1e+19"},
        BadValue{"IntBeyond64Bits",
                 OneComponent("SpriteRenderer", R"("sortingOrder": 18446744073709551615)"),
                 "bad.json: Thing (SpriteRenderer): field \"sortingOrder\": "
                 "18446744073709551615 is out of range..."},
        BadValue{"FarPosition", R"({"name": "Far", "position": [1e39, 0, 0]})",
                 "bad.json: Far: field \"position\": 1e+39 is out of range (-100000.0 to "
                 "100000.0)"},
        BadValue{"HugeScale", R"({"name": "Big", "scale": 1e38})",
                 "bad.json: Big: field \"scale\": 1e+38 is out of range (-1000.0 to 1000.0)"},
        BadValue{"BeyondADouble", R"({"name": "Far", "position": [1e400, 0, 0]})",
                 "bad.json: bad JSON: number overflow parsing \"1e400\""},
        BadValue{"NaNInAnimator",
                 OneComponent("Animator", R"("controller": {"states": {"A": {"length": "NaN"}}})"),
                 "bad.json: Thing (Animator): field \"controller\": animator controller (inline): "
                 "state \"A\".length: cannot read \"NaN\" as a number"},
        BadValue{
            "InfinityInAnimator",
            OneComponent("Animator", R"("controller": {"states": {"A": {"length": "-Infinity"}}})"),
            "bad.json: Thing (Animator): field \"controller\": ..."},
        BadValue{"EnumNumberOutOfRange", OneComponent("Rigidbody2D", R"("bodyType": 99)"),
                 "bad.json: Thing (Rigidbody2D): field \"bodyType\": enum number 99 does not "
                 "exist..."},
        BadValue{"LongValueIsExcerpted",
                 OneComponent("Rigidbody2D", "\"drag\": \"" + std::string(100000, 'x') + "\""),
                 "bad.json: Thing (Rigidbody2D): field \"drag\": expected a number, got "
                 "\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx..."},
        BadValue{"DeepArray", std::string(100000, '[') + std::string(100000, ']'),
                 "bad.json: arrays and objects nested deeper than 128 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The strings cover different ways to go wrong: words a lenient number parser accepts,
// hexadecimal, overflow of a double (1e400), and a finite number that is simply too large (1e7).
TEST_F(BadContentTest, AnimatorNumbersThatAreNotFiniteOrFarBeyondRangeAreRejected) {
    for (const char* bad : {"NaN", "Infinity", "-inf", "0x10", "1e400", "1e7"}) {
        SCOPED_TRACE(bad);
        // The value is put between quotes, so the JSON itself is valid and the refusal has to come
        // from reading the string as a number.
        std::string error = LoadError(
            *app, OneComponent("Animator", std::string(R"("controller": {"states": {"A": )") +
                                               R"({"length": ")" + bad + "\"}}}"));
        // Searches for the shared ending instead of the full text, because the message also quotes
        // the bad value, which differs in each round.
        EXPECT_NE(error.find("as a number"), std::string::npos) << error;
    }
}

namespace {

// A content folder of its own per test, with files written into it.
class LoaderLimitsTest : public ::testing::Test {
protected:
    // The folder has to exist before the app is built, because the content root is handed over in
    // the options. The two subfolders are made here since opening an output file does not create
    // its parent folder.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lw-content-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in the buffer with the name it picked, so it needs a
        // writable string, and `root` can be taken from it only afterwards. A failed ASSERT leaves
        // SetUp at once, before anything is created under a wrong path.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "templates");
        eng::AppOptions o = testsupport::DefaultOptions();
        o.contentRoot = root.string();
        app = std::make_unique<eng::App>(std::move(o));
    }
    // The app goes first so that it no longer uses the folder when the files are deleted. The
    // error_code overload keeps a failed delete from throwing out of TearDown.
    void TearDown() override {
        app.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Replaces a file that is already there, which lets one test load several scenes in turn. The
    // temporary stream closes at the end of the statement, so the text is on file before the next
    // call reads it.
    void write(const std::string& rel, const std::string& text) {
        std::ofstream(root / rel, std::ios::binary) << text;
    }
    // Unlike LoadError, this goes through a real file: it rewrites scenes/Main.json on each call
    // and loads it by name, so errors in the scene itself start with "scenes/Main.json". Included
    // files must be written before the call.
    std::string load(const std::string& sceneText) {
        write("scenes/Main.json", sceneText);
        try {
            app->scenes().LoadNow("Main");
        } catch (const eng::SceneError& e) {
            return e.what();
        }
        return "(loaded)";
    }
    static std::string Include(const std::string& path) {
        return R"({"objects": [{"include": ")" + path + R"("}]})";
    }
    fs::path root;
    std::unique_ptr<eng::App> app;
};

}  // namespace

TEST_F(LoaderLimitsTest, IncludePathsStayInsideTheContentFolder) {
    write("templates/Ok.json", R"({"name": "Ok"})");
    struct Case {
        std::string path;
        std::string error;
    };
    // In the second path the first ".." merely cancels "templates"; the second one climbs out of
    // the root. A check for a leading ".." would miss it.
    const Case cases[] = {
        {"../outside.json", "\"../outside.json\" is a path leaving the content folder"},
        {"templates/../../outside.json", "is a path leaving the content folder"},
        {"/etc/passwd", "\"/etc/passwd\" is an absolute path"},
        {"templates/Ok.json\\u0000.png", "is a path with a NUL byte"},
        {"", "\"\" is an empty path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error = load(Include(c.path));
        // rfind with position 0 is a starts-with test. The "?" stands where the object's name
        // would be, as an object holding just an include has none.
        EXPECT_EQ(error.rfind("scenes/Main.json: ?: field \"include\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The counter-check: a plain relative path still loads, so the refusals above are not caused
    // by includes failing altogether.
    EXPECT_EQ(load(Include("templates/Ok.json")), "(loaded)");
}

TEST_F(LoaderLimitsTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    // Opening a pipe for reading normally blocks until a writer appears, and none ever does here,
    // so the loader has to look at the file type and not simply open and read.
    ASSERT_EQ(mkfifo((root / "templates/Pipe.json").c_str(), 0600), 0);
    // The link points to a device that never reaches its end; its name and place look like those
    // of an ordinary template.
    fs::create_symlink("/dev/zero", root / "templates/Zero.json");
    {
        // The inner scope closes the stream, so its buffered text is written out before the file
        // is resized.
        std::ofstream big(root / "templates/Big.json");
        big << "{}";
    }
    // 8 << 20 is 8388608, the limit named in the message, so this file is exactly one byte too
    // long.
    fs::resize_file(root / "templates/Big.json", (size_t{8} << 20) + 1);
    auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(load(Include("templates/Pipe.json")), "templates/Pipe.json: not a regular file");
    EXPECT_EQ(load(Include("templates/Zero.json")), "templates/Zero.json: not a regular file");
    EXPECT_EQ(load(Include("templates/Big.json")),
              "templates/Big.json: the file is larger than 8388608 bytes");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST_F(LoaderLimitsTest, NestingAndIncludeExpansionAreBounded) {
    // Each round opens an object and an array, so 10000 rounds give 20000 levels, far past the
    // limit. A parser that recursed without a bound could exhaust the stack here.
    std::string chain;
    for (int i = 0; i < 10000; ++i)
        chain += R"({"name": "C", "children": [)";
    chain += "{}";
    for (int i = 0; i < 10000; ++i)
        chain += "]}";
    std::string error = load(chain);
    EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error.substr(0, 300);
    EXPECT_LT(error.size(), 400u);

    // Each template includes the next twice: 2^24 copies unless the loader stops.
    for (int i = 0; i < 24; ++i)
        write("templates/T" + std::to_string(i) + ".json",
              R"({"name": "T", "children": [{"include": "templates/T)" + std::to_string(i + 1) +
                  R"(.json"}, {"include": "templates/T)" + std::to_string(i + 1) + R"(.json"}]})");
    // Ends the chain that T23 points to, so every include resolves and the number of includes is
    // the one thing wrong with the scene.
    write("templates/T24.json", R"({"name": "Leaf"})");
    auto started = std::chrono::steady_clock::now();
    error = load(Include("templates/T0.json"));
    EXPECT_NE(error.find("more than 2000 includes in one scene"), std::string::npos) << error;
    // The limit must act while includes are being expanded; counting them after the full expansion
    // would take far too long.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
}

TEST_F(LoaderLimitsTest, AnimatorAndScenePathsStayInsideTheContentFolder) {
    write("secret.json", R"({"states": {"A": {"length": 1}}})");
    std::string error = load(R"({"name": "A", "components": [{"type": "Animator",
        "controller": "../secret"}]})");
    EXPECT_NE(error.find("a path leaving the content folder"), std::string::npos) << error;
    // Asking about a scene outside the folder answers false, whereas loading one throws, as the
    // next line checks.
    EXPECT_FALSE(app->scenes().sceneExists("../secret"));
    EXPECT_THROW(app->scenes().LoadNow("../../etc/passwd"), eng::SceneError);
}

TEST_F(LoaderLimitsTest, ABrokenBuildListIsAnError) {
    // The app already exists when this is written, so the test relies on the list being read when
    // asked for, not when the app is built.
    write("build.json", R"({"scenes": ["Promo", 7]})");
    EXPECT_TRUE(app->scenes().buildList().empty());
    // Entries count from 0: "Promo" is scene 0 and the number 7 is scene 1. One bad entry empties
    // the whole list.
    EXPECT_EQ(app->scenes().buildListError(), "build.json: scene 1: not a string");
    write("build.json", "[\"Promo\",");
    eng::AppOptions o = testsupport::DefaultOptions();
    o.contentRoot = root.string();
    app.reset();
    app = std::make_unique<eng::App>(std::move(o));
    EXPECT_EQ(app->scenes().buildListError().rfind("build.json: 1:10: bad JSON", 0), 0u)
        << app->scenes().buildListError();
}

// The nesting limit sits exactly at 128 open arrays or objects around a value, for both kinds.
TEST(ContentJsonTest, NestingUpToTheLimitReadsAndOneLevelMoreIsRefused) {
    // 128 and 129 straddle the limit, which works as long as kMaxJsonDepth stays 128; change the
    // two together.
    for (int depth : {1, 128, 129}) {
        std::string arrays = std::string(depth, '[') + "1" + std::string(depth, ']');
        std::string objects;
        for (int i = 0; i < depth; ++i)
            objects += "{\"a\":";
        // For depth 2 the text is {"a":{"a":1}}: one closing brace for each level opened in the
        // loop.
        objects += "1" + std::string(depth, '}');
        for (const std::string& text : {arrays, objects}) {
            SCOPED_TRACE(text.substr(0, 8) + " depth " + std::to_string(depth));
            if (depth <= eng::kMaxJsonDepth) {
                // The input has no spaces and dump() writes none, so equal lengths show that every
                // level survived. At depth 1, [1] stays three characters long.
                EXPECT_EQ(eng::ParseContentJson(text).dump().size(), text.size());
            } else {
                EXPECT_THROW(eng::ParseContentJson(text), std::runtime_error);
            }
        }
    }
}
