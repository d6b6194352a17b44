// Cost of the interface per frame: drawing a page of pictures and labels, and picking under the
// pointer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/App.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"

namespace {

// Fills a canvas with cards, then times either drawing it with the scene switched off or finding
// the element under one fixed point. An App must exist before BuildPage runs, since the objects
// are created without being handed one. The page is built once, outside the timed loop, and both
// benchmarks count four items per card: the card, its coin, its button and the label.
eng::AppOptions Options() {
    eng::AppOptions o;
    o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
    o.echoLog = false;
    return o;
}

// A canvas with `n` cards, each a panel picture with a coin, a button and a label, three deep.
void BuildPage(int n) {
    eng::Object* canvas = eng::CreateObject("Canvas");
    canvas->AddComponent<eng::RectTransform>();
    canvas->AddComponent<eng::Canvas>();
    for (int i = 0; i < n; ++i) {
        eng::Object* card = eng::CreateObject("Card", &canvas->transform());
        auto* rt = card->AddComponent<eng::RectTransform>();
        rt->setSizeDelta({240, 300});
        // Four cards to a row, rows going down. Card 5 is column 1 of row 1: x = -140, y = 480.
        // The steps of 260 and 320 leave gaps of 20 around cards of 240 by 300.
        rt->setAnchoredPosition({-400.0f + (i % 4) * 260.0f, 800.0f - (i / 4) * 320.0f});
        {
            auto* im = card->AddComponent<eng::Image>();
            im->sprite = "panel";
            // Setting NOSHADOW to any value, even an empty one, turns shadows off, so their cost
            // can be measured without a rebuild.
            im->shadow = std::getenv("NOSHADOW") == nullptr;
        }
        eng::Object* coin = eng::CreateObject("Coin", &card->transform());
        coin->AddComponent<eng::RectTransform>()->setSizeDelta({100, 100});
        coin->AddComponent<eng::Image>()->sprite = "coin";
        eng::Object* buy = eng::CreateObject("Buy", &card->transform());
        auto* brt = buy->AddComponent<eng::RectTransform>();
        brt->setSizeDelta({200, 80});
        brt->setAnchoredPosition({0, -100});
        {
            auto* im = buy->AddComponent<eng::Image>();
            im->sprite = "button";
            im->shadow = std::getenv("NOSHADOW") == nullptr;
        }
        buy->AddComponent<eng::Button>();
        eng::Object* label = eng::CreateObject("Price", &buy->transform());
        label->AddComponent<eng::RectTransform>()->Stretch();
        auto* t = label->AddComponent<eng::Text>();
        // Each card gets its own price (500, 1000, 1500), so no two labels share a text.
        t->text = std::to_string(500 * (i + 1));
        t->bold = true;
        t->outlineWidth = 3;
    }
}

void BM_InterfaceDraw(benchmark::State& state) {
    eng::App app(Options());
    auto& r = app.Get<eng::Renderer>();
    r.Open();
    r.setDrawScene(false);
    BuildPage(static_cast<int>(state.range(0)));
    r.Render();  // labels rendered once, reused afterwards
    for (auto _ : state)
        r.Render();
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_InterfaceDraw)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_InterfacePick(benchmark::State& state) {
    eng::App app(Options());
    BuildPage(static_cast<int>(state.range(0)));
    auto& ui = app.Get<eng::UiSystem>();
    // Converted once before the loop, so that only the pick is timed.
    eng::Vec2 p = app.camera().ReferenceToScreen({540, 960});
    for (auto _ : state)
        benchmark::DoNotOptimize(ui.PickElement(p));
    state.SetItemsProcessed(state.iterations() * state.range(0) * 4);
}
BENCHMARK(BM_InterfacePick)->Arg(4)->Arg(24)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
