// The gallery scene shows every kind of look the game registers; rendering it writes the picture
// we look at.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/App.h"
#include "engine/render/Look.h"
#include "engine/render/Renderer.h"
#include "support/AppFixture.h"

namespace {

class ArtGallery : public testsupport::AppTest {};

TEST_F(ArtGallery, ShowsEveryKindAndRenders) {
    app->scenes().LoadNow("Gallery");
    std::set<std::string> shown;
    for (auto& obj : app->scene().objects())
        for (eng::Look* l : obj->GetComponents<eng::Look>())
            shown.insert(l->kind.name());
    for (const std::string& name : eng::LookKinds::Names()) {
        eng::LookKind kind;
        ASSERT_TRUE(eng::LookKinds::Find(name, kind));
        if (kind.info().outfit || kind == eng::LookKind{}) continue;  // draw nothing themselves
        EXPECT_TRUE(shown.count(name)) << "the gallery lacks " << name;
    }

    auto& r = app->Get<eng::Renderer>();
    eng::RenderSettings big;
    big.width = 1080;
    big.height = 1920;
    ASSERT_TRUE(r.Open(big));
    advance(2.4f);  // let the gas cloud build up
    std::string path = std::string(LATCHWORKS_BINARY_DIR) + "/render-out/gallery.png";
    ASSERT_TRUE(r.SaveScreenshot(path));
    EXPECT_GT(r.lastDrawCalls(), 0);
}

}  // namespace
