// Field tables and small behaviour of the drawing components.
#include <algorithm>
#include <cctype>

#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/render/LevelBounds.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Look.h"
#include "engine/render/Material.h"
#include "engine/render/SceneDraw.h"

namespace eng {

ENG_ENUM(LookDirection)

namespace {
// Adds `item` only when no entry holds it yet, so enabling a component again does not list it
// twice.
template <class T>
void AddTo(std::vector<Ref<T>>& v, T* item) {
    for (auto& r : v)
        if (r.get() == item) return;
    v.emplace_back(item);
}
// Takes out `item` and, in the same pass, the refs that have become empty.
template <class T>
void RemoveFrom(std::vector<Ref<T>>& v, T* item) {
    v.erase(std::remove_if(v.begin(), v.end(),
                           [item](const Ref<T>& r) { return !r || r.get() == item; }),
            v.end());
}
}  // namespace

// ---- Material, MeshRenderer, SpriteRenderer ----

void Material::Reflect(TypeBuilder<Material>& t) {
    t.field("color", &Material::color)
        .field("texture", &Material::texture)
        .field("textureScale", &Material::textureScale)
        .field("textureOffset", &Material::textureOffset);
}
ENG_COMPONENT(Material)

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("material", &MeshRenderer::material).field("color", &MeshRenderer::color);
}
ENG_COMPONENT(MeshRenderer)

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.field("color", &SpriteRenderer::color)
        .field("flipX", &SpriteRenderer::flipX)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
}
ENG_COMPONENT(SpriteRenderer)

// ---- LineRenderer ----

Vec3 LineRenderer::worldPoint(int index) const {
    // GetPosition gives a zero vector for an index out of range, which in local space becomes the
    // object's own origin.
    Vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

void LineRenderer::OnEnable() {
    // Without an app there is no registry to join, so the line is simply not registered.
    if (App::exists()) App::current().Get<RenderRegistry>().add(this);
}

void LineRenderer::OnDisable() {
    if (App::exists()) App::current().Get<RenderRegistry>().remove(this);
}

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.field("positions", &LineRenderer::positions, Between(-1e4, 1e4))
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .field("startWidth", &LineRenderer::startWidth, Between(0, 1e3))
        .field("endWidth", &LineRenderer::endWidth, Between(0, 1e3))
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("texture", &LineRenderer::texture)
        .field("textureScale", &LineRenderer::textureScale)
        .field("textureOffset", &LineRenderer::textureOffset)
        .field("glow", &LineRenderer::glow);
}
ENG_COMPONENT(LineRenderer)

// ---- LevelBounds ----

Transform* LevelBounds::LevelOf(Object& obj) {
    // The search starts at the object itself, so an object with level bounds is its own level.
    for (Transform* t = &obj.transform(); t; t = t->parent())
        if (t->object().GetComponent<LevelBounds>()) return t;
    return nullptr;
}

void LevelBounds::DetachToLevel(Object& obj) {
    Transform* level = LevelOf(obj);
    // An object that is its own level would otherwise be made its own parent.
    if (level == &obj.transform()) return;
    // `level` is null when no level is found, and the object is then given no parent.
    obj.transform().SetParent(level, true);
}

void LevelBounds::Fit() {
    if (!App::exists()) return;
    // An object at (10, 0) with centre (0, 2) and size 9 x 16 asks for x from 5.5 to 14.5 and y
    // from -6 to 10.
    App::current().camera().fitWorld(transform().position().xy() + center, size);
}

void LevelBounds::OnEnable() {
    Fit();
}

void LevelBounds::Reflect(TypeBuilder<LevelBounds>& t) {
    t.field("center", &LevelBounds::center, Between(-1e4, 1e4))
        .field("size", &LevelBounds::size, Between(0, 1e4));
}
ENG_COMPONENT(LevelBounds)

void ViewSettings::OnEnable() {
    if (App::exists()) AddTo(App::current().Get<RenderRegistry>().views, this);
}

void ViewSettings::OnDisable() {
    if (App::exists()) RemoveFrom(App::current().Get<RenderRegistry>().views, this);
}

void ViewSettings::Reflect(TypeBuilder<ViewSettings>& t) {
    t.field("showHelpers", &ViewSettings::showHelpers);
}
ENG_COMPONENT(ViewSettings)

// ---- Look ----

Color Look::resolvedColor(Color fallback) const {
    // Alpha is tested for `color` alone: a material's or mesh's colour is returned even when its
    // alpha is 0.
    if (material) return material->color;
    if (auto* mesh = GetComponent<MeshRenderer>()) return mesh->currentColor();
    if (color.a > 0) return color;
    return fallback;
}

float Look::activeTime() const {
    if (!App::exists()) return 0;
    // The subtraction is done in double and only the small result is narrowed, so precision holds
    // in a long run.
    return static_cast<float>(App::current().time() - enabledAt_);
}

// Walks up from the look's own object to the nearest Animator, which alone decides. If that one
// has a pose, the time is its state time; if its pose is empty, animators further up are not asked
// and the look's own `pose` is used.
const std::string& Look::currentPose(float* timeInPose) const {
    for (Transform* t = &transform(); t; t = t->parent()) {
        if (auto* anim = t->object().GetComponent<Animator>()) {
            const std::string& p = anim->currentPose();
            if (!p.empty()) {
                if (timeInPose) *timeInPose = anim->stateTime();
                return p;
            }
            break;
        }
    }
    // For the look's own pose the time runs from when the look was enabled, not from when `pose`
    // was last changed.
    if (timeInPose) *timeInPose = activeTime();
    return pose;
}

// Only figure kinds look at their children, and only at direct ones, in child order. With an
// inactive outfit child of costume 3 followed by an active one of costume 5, the answer is 5.
int Look::currentCostume() const {
    if (!kind.info().figure) return costume;
    for (Transform* child : transform().children()) {
        Object& o = child->object();
        if (!o.activeInHierarchy()) continue;
        for (Look* l : o.GetComponents<Look>())
            if (l->kind.info().outfit) return l->costume;
    }
    return costume;
}

// Goes through all components instead of asking for one of each type, so a single disabled
// renderer hides the look even beside an enabled one.
bool Look::visible() const {
    for (auto& c : object().components()) {
        if (auto* m = dynamic_cast<MeshRenderer*>(c.get()); m && !m->enabled()) return false;
        if (auto* s = dynamic_cast<SpriteRenderer*>(c.get()); s && !s->enabled()) return false;
    }
    return true;
}

void Look::OnEnable() {
    if (!App::exists()) return;
    App& app = App::current();
    // Set at each enabling, so activeTime starts again from 0 when a look is hidden and shown.
    enabledAt_ = app.time();
    auto& reg = app.Get<RenderRegistry>();
    // 0 means no seed was given yet. A look keeps its first seed through later disabling and
    // enabling, so its small variations do not change.
    if (seed_ == 0) seed_ = reg.nextSeed();
    reg.add(this);
}

void Look::OnDisable() {
    if (App::exists()) App::current().Get<RenderRegistry>().remove(this);
}

void Look::Reflect(TypeBuilder<Look>& t) {
    // `enabledAt_` and `seed_` are not in the table: they are run-time state that OnEnable sets.
    t.field("kind", &Look::kind)
        .field("size", &Look::size, Between(0, 1e3))
        .field("color", &Look::color)
        .field("color2", &Look::color2)
        .field("costume", &Look::costume)
        .field("variant", &Look::variant)
        .field("picture", &Look::picture)
        .field("direction", &Look::direction)
        .field("pose", &Look::pose)
        .field("material", &Look::material)
        .field("param", &Look::param)
        .field("text", &Look::text)
        .field("order", &Look::order)
        .field("outline", &Look::outline)
        .field("shadow", &Look::shadow);
}
ENG_COMPONENT(Look)

}  // namespace eng
