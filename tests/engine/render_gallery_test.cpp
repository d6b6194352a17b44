// The gallery scene shows every kind of look; rendering it writes the picture we look at.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/App.h"
#include "engine/render/Look.h"
#include "engine/render/Renderer.h"
#include "support/AppFixture.h"

namespace {

class RenderGallery : public testsupport::AppTest {};

TEST_F(RenderGallery, ShowsEveryKindAndRenders) {
    app->scenes().LoadNow("Gallery");
    std::set<eng::LookKind> shown;
    for (auto& obj : app->scene().objects())
        for (eng::Look* l : obj->GetComponents<eng::Look>())
            shown.insert(l->kind);
    for (size_t i = 0; i < eng::EnumNames<eng::LookKind>::names().size(); ++i) {
        auto kind = static_cast<eng::LookKind>(i);
        if (kind == eng::LookKind::none || kind == eng::LookKind::costume) continue;
        EXPECT_TRUE(shown.count(kind)) << "the gallery lacks " << eng::EnumName(kind);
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
