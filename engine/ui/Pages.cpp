/*
 * Finds the page drawn last by walking the canvases and their object trees backwards, then closes
 * it through reflection; nothing is cached, so a call sees the current tree.
 */
#include "engine/ui/Pages.h"

#include <vector>

#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace eng {

namespace {

// A Close that takes an argument does not count, which is why CloseTopPage can pass an empty
// MethodArg.
const MethodInfo* CloseMethod(const Component& c) {
    const TypeInfo* type = c.type();
    const MethodInfo* m = type ? type->findMethod("Close") : nullptr;
    return m && m->argKind == MethodArg::Kind::None ? m : nullptr;
}

// The last page in drawing order under `t` (children draw after their parent, in sibling order).
Component* LastPageUnder(Transform& t) {
    Object& o = t.object();
    if (!o.activeSelf()) return nullptr;
    const auto& kids = t.children();
    // Children come before the object's own components because they draw over it: a popup nested
    // in a page is found before the page.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (Component* c = LastPageUnder(**it)) return c;
    for (auto& c : o.components())
        if (c->enabled() && CloseMethod(*c)) return c.get();
    return nullptr;
}

}  // namespace

Component* TopOpenPage(App& app) {
    auto* ui = app.Find<UiSystem>();
    if (!ui) return nullptr;
    std::vector<Canvas*> canvases = ui->canvases();
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it)
        if (Component* page = LastPageUnder((*it)->transform())) return page;
    return nullptr;
}

bool CloseTopPage(App& app) {
    Component* page = TopOpenPage(app);
    if (!page) return false;
    CloseMethod(*page)->call(*page, MethodArg{});
    return true;
}

}  // namespace eng
