#pragma once
// The interface service (`app.Get<eng::UiSystem>()`, created by the first canvas): draws every
// active canvas in the renderer's interface pass and picks interface elements for the pointer
// (priority 0, before world colliders).
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/Painter.h"

namespace eng {

class Canvas;
class RectTransform;

// One element as laid out for drawing and picking.
struct UiElement {
    Object* object = nullptr;
    Canvas* canvas = nullptr;
    Vec2 corners[4];    // window pixels, counter-clockwise from the lower left
    float opacity = 1;  // multiplied into every colour (greyed or faded parents)
    bool pickable = false;
};

class UiSystem : public System, public PointerPicker {
public:
    explicit UiSystem(App& app);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;

    // Active canvases in drawing order.
    std::vector<Canvas*> canvases() const;
    // Every active element in drawing order (parents before children).
    std::vector<UiElement> Layout() const;
    // The topmost pickable element under a window point, passed up to the nearest button or
    // event trigger above it; null when the point is over no element.
    Object* PickElement(Vec2 screen) const;
    // What a press on `element` reaches: the element itself when it has a button or an event
    // trigger (or is no interface element), else the nearest one above it on its canvas, as a
    // press on a button's caption reaches the button.
    static Object* PressTarget(Object* element);

    // Draws every active canvas (the interface pass calls it).
    void Draw(Painter& painter);
    // Rendered text lines kept in the cache.
    size_t cachedTextCount() const;

    // ---- PointerPicker ----
    Object* Pick(Vec2 screen, float& depth) override;
    int priority() const override { return 0; }

    // ---- System ----
    void AfterSceneLoad() override;
    void LateFrame(float dt) override;

    // Canvas bookkeeping.
    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    uint64_t nextCanvasSeq() { return ++canvasSeq_; }

    struct Impl;

private:
    // Fills `out` (cleared first) with the active canvases in drawing order.
    void collectCanvases(std::vector<Canvas*>& out) const;

    App& app_;
    std::vector<Ref<Canvas>> canvases_;
    uint64_t canvasSeq_ = 0;
    float overlayOverhang_ = 0;  // as last laid out
    int passId_ = -1;
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
