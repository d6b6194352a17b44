/*
 * Lays out, draws and picks interface elements through one shared tree walk, so that what is
 * pressed matches what is seen. WalkTree computes each element's window corners and hands them to
 * a callback: Layout collects them for picking, Draw paints them at once. Parents come before
 * children in both, so later elements lie on top and picking searches backwards. Draw also counts
 * frames for the cache of rendered text lines and drops stale ones after the last canvas is
 * painted.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprites.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiGraphic.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiText.h"

namespace eng {

namespace {

constexpr Color kPressedTint{0.82f, 0.82f, 0.86f, 1};
constexpr Color kDisabledTint{0.6f, 0.6f, 0.62f, 0.9f};
// A pressed button 200 pixels wide is drawn 188 wide.
constexpr float kPressedScale = 0.94f;
constexpr int kTextKeepDraws = 90;  // a rendered line unused for this many frames is dropped

// What a parent passes to its children while the tree is walked.
struct Inherited {
    Color tint = Color::White();
    bool squeezed = false;  // under a pressed button: drawn a little smaller around its centre
    // Meaningful only while `squeezed` is set; in window pixels.
    Vec2 squeezeCenter;
};

struct Parts {
    RectTransform* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    UiGraphic* graphic = nullptr;
    Button* button = nullptr;
    EventTrigger* trigger = nullptr;
    bool nestedCanvas = false;
};

// Gathers the components the walk needs in one pass over the object. The first of each type fills
// its slot even when it is disabled, so a second, enabled one is not used.
Parts PartsOf(const Object& o) {
    Parts p;
    for (auto& c : o.components()) {
        Component* k = c.get();
        if (!p.rect) p.rect = dynamic_cast<RectTransform*>(k);
        if (!p.image) p.image = dynamic_cast<Image*>(k);
        if (!p.text) p.text = dynamic_cast<Text*>(k);
        if (!p.graphic) p.graphic = dynamic_cast<UiGraphic*>(k);
        if (!p.button) p.button = dynamic_cast<Button*>(k);
        if (!p.trigger) p.trigger = dynamic_cast<EventTrigger*>(k);
        if (dynamic_cast<Canvas*>(k)) p.nestedCanvas = true;
    }
    return p;
}

// Looks at the component's own switch only; WalkTree has already left out inactive objects.
bool Usable(const Component* c) {
    return c && c->enabled();
}

// A button or trigger takes presses over its whole rectangle without any picture, while images and
// texts must ask for it through raycastTarget. Opacity plays no part, so a fully clear image can
// still be hit.
bool IsPickable(const Parts& p) {
    return Usable(p.button) || Usable(p.trigger) || (Usable(p.image) && p.image->raycastTarget) ||
           (Usable(p.text) && p.text->raycastTarget);
}

// Where the walk stands: the parent's world pose and rectangle size, carried down so that each
// element costs the same whatever its depth (the same composition as Transform::worldPose).
struct Place {
    Pose pose;
    Vec2 size;
};

// Walks one canvas's tree in drawing order. `fn(object, parts, corners, inherited)` is called
// for every active object with a RectTransform.
template <class Fn>
void WalkTree(Object& o, const Canvas& canvas, const Place* parent, const Inherited& in, Fn& fn) {
    // Leaving here hides the whole subtree, as the children are reached only through this call.
    if (!o.activeSelf()) return;
    Parts parts = PartsOf(o);
    if (parts.nestedCanvas && parent) return;  // drawn as a canvas of its own
    const Transform& t = o.transform();
    Place here;
    if (!parent) {
        here.pose = t.worldPose();
    } else {
        here.pose.position = parent->pose.TransformPoint(t.localPosition());
        here.pose.rotation = (parent->pose.rotation * t.localRotation()).normalized();
        here.pose.scale = parent->pose.scale.scaled(t.localScale());
    }
    Inherited mine = in;
    // The canvas's own object takes its size and pivot from the canvas, not from its anchors,
    // which have no parent rectangle to refer to.
    if (!parent) here.size = canvas.rootSize();
    if (parts.rect) {
        if (parent) {
            Vec2 a = parts.rect->anchorMin(), b = parts.rect->anchorMax(),
                 d = parts.rect->sizeDelta();
            // The anchors span a share of the parent and sizeDelta is added to it: anchors 0 and 1
            // in a parent 400 wide with a delta of -20 give 380.
            here.size = {(b.x - a.x) * parent->size.x + d.x, (b.y - a.y) * parent->size.y + d.y};
        }
        Vec2 pv = parent ? parts.rect->pivot() : canvas.rootPivot();
        // The pose sits at the pivot, so the rectangle reaches from -pivot * size: with pivot 0.5
        // and width 380 it runs from -190 to 190.
        float x0 = -pv.x * here.size.x, y0 = -pv.y * here.size.y;
        float x1 = x0 + here.size.x, y1 = y0 + here.size.y;
        Vec2 q[4] = {canvas.CanvasToScreen(here.pose.TransformPoint({x0, y0, 0}).xy()),
                     canvas.CanvasToScreen(here.pose.TransformPoint({x1, y0, 0}).xy()),
                     canvas.CanvasToScreen(here.pose.TransformPoint({x1, y1, 0}).xy()),
                     canvas.CanvasToScreen(here.pose.TransformPoint({x0, y1, 0}).xy())};
        // Only a squeeze from a button further up is applied here. An element's own button is left
        // to SqueezeOwn and OwnTint in the callback, which is why `fn` gets `in` and not `mine`.
        if (in.squeezed)
            for (auto& p : q)
                p = in.squeezeCenter + (p - in.squeezeCenter) * kPressedScale;
        fn(o, parts, q, in);
        if (Usable(parts.button)) {
            if (!parts.button->interactable) {
                mine.tint = Mul(mine.tint, kDisabledTint);
            } else if (parts.button->isPressed()) {
                mine.tint = Mul(mine.tint, kPressedTint);
                // The outermost pressed button sets the centre and the children shrink once,
                // however many pressed buttons are nested. Its quad gives the right centre even
                // before its own squeeze, since scaling around the centre does not move it.
                if (!mine.squeezed) {
                    mine.squeezed = true;
                    mine.squeezeCenter = (q[0] + q[2]) * 0.5f;
                }
            }
        }
    }
    // Children are walked even when this object has no RectTransform and so got no callback.
    for (Transform* ch : t.children())
        WalkTree(ch->object(), canvas, &here, mine, fn);
}

// Button tints apply to the button's own picture too, not only its children.
Color OwnTint(const Parts& p, const Inherited& in) {
    Color t = in.tint;
    if (Usable(p.button)) {
        if (!p.button->interactable)
            t = Mul(t, kDisabledTint);
        else if (p.button->isPressed())
            t = Mul(t, kPressedTint);
    }
    return t;
}

// Shrinks a pressed button's own quad by the factor its children get from WalkTree, so picture and
// caption move together. Under another pressed button the quad is already scaled, and a second
// scaling would make it too small.
void SqueezeOwn(const Parts& p, const Inherited& in, Vec2 q[4]) {
    if (in.squeezed || !Usable(p.button) || !p.button->interactable || !p.button->isPressed())
        return;
    Vec2 c = (q[0] + q[2]) * 0.5f;
    for (int i = 0; i < 4; ++i)
        q[i] = c + (q[i] - c) * kPressedScale;
}

float Bucket(float px) {
    // Text is rasterized at sizes about 8 % apart and scaled to the exact size when drawn.
    float step = std::log(1.08f);
    // Snapping to steps lets a text that changes size smoothly reuse a few textures. For 100
    // pixels, log(100) / log(1.08) is 59.8, rounded to step 60, which is 101; the neighbours are
    // 94 and 109. The caller then draws at a scale of 100 / 101. Both limits of 4 keep the
    // logarithm defined and the font legible.
    return std::max(4.0f,
                    std::round(std::exp(std::round(std::log(std::max(px, 4.0f)) / step) * step)));
}

// What a rendered line is looked up by. The map stores its own copy of the text; a draw looks
// it up through a view of the element's text, so a frame builds no strings.
struct LineKey {
    // Borrowed: the key is valid only while the viewed string lives unchanged.
    std::string_view text;
    int px = 0, outline = 0, align = 0, wrap = 0;
    bool bold = false;
    bool operator==(const LineKey&) const = default;
};

struct StoredLineKey {
    std::string text;
    LineKey fields;  // its `text` views the string above
    explicit StoredLineKey(const LineKey& k) : text(k.text), fields(k) { fields.text = text; }
    // A memberwise copy would leave the new view pointing into the old key's string. Going through
    // the first constructor points it at the new copy, which matters because the map builds its
    // key from a temporary.
    StoredLineKey(const StoredLineKey& o) : StoredLineKey(o.fields) {}
    StoredLineKey& operator=(const StoredLineKey&) = delete;
};

// `is_transparent` here and in LineKeyEqual lets the map be searched with a plain LineKey. For
// this both key types must give the same hash for the same line, so the stored one forwards to its
// fields.
struct LineKeyHash {
    using is_transparent = void;
    size_t operator()(const LineKey& k) const {
        size_t h = std::hash<std::string_view>{}(k.text);
        // Multiplying before each value makes the order count, so px 20 with outline 4 does not
        // simply mix to the same hash as px 4 with outline 20. A field added to LineKey belongs
        // here too, or lines that differ only in it will collide.
        for (int v : {k.px, k.outline, k.align, k.wrap, k.bold ? 1 : 0})
            h = h * 1000003u ^ static_cast<size_t>(v);
        return h;
    }
    size_t operator()(const StoredLineKey& k) const { return (*this)(k.fields); }
};

struct LineKeyEqual {
    using is_transparent = void;
    static const LineKey& Of(const LineKey& k) { return k; }
    static const LineKey& Of(const StoredLineKey& k) { return k.fields; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return Of(a) == Of(b);
    }
};

}  // namespace

struct UiSystem::Impl {
    // One rendered line and the draw that last asked for it. A null texture records that rendering
    // failed.
    struct TextEntry {
        TextureHandle texture;
        int width = 0, height = 0;
        uint64_t lastDraw = 0;
    };
    std::unordered_map<StoredLineKey, TextEntry, LineKeyHash, LineKeyEqual> texts;
    // Names that were not found are kept too, with a null handle.
    std::unordered_map<std::string, TextureHandle> namedTextures;
    // Goes up by one per Draw, and is the clock that lastDraw is measured on.
    uint64_t drawSeq = 0;
    TextureHandle softDot;
    std::vector<Canvas*> drawnCanvases;  // kept between frames

    // White, opaque in the middle, fading smoothly to clear at the rim (shadows are cut from it).
    TextureHandle dot(Renderer& r) {
        // Made on first use and shared by every sprite drawn after that.
        if (softDot) return softDot;
        constexpr int kSize = 64;
        std::vector<uint8_t> px(kSize * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixel centres are mapped to -1..1, so the dot is symmetric; beyond the rim the
                // distance is held at 1 and the corners stay clear.
                float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
                float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                float a = 1 - d;
                a = a * a * (3 - 2 * a);  // smooth falloff
                uint8_t* p = &px[static_cast<size_t>((y * kSize + x) * 4)];
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(std::lround(a * 255));
            }
        softDot = r.CreateTexture(kSize, kSize, px.data());
        return softDot;
    }

    // Finds or renders one text texture and marks it as used in this draw. A failed rendering is
    // stored as well, so it is not tried again every frame; the caller gets null for it. The
    // returned pointer stays valid while more lines are added, because an unordered_map does not
    // move its elements, but not after `evict`.
    const TextEntry* line(Renderer& r, const std::string& s, int px, bool bold, int outline,
                          int align, int wrap = 0) {
        LineKey key{s, px, outline, align, wrap, bold};
        auto it = texts.find(key);
        if (it != texts.end()) {
            it->second.lastDraw = drawSeq;
            return it->second.texture ? &it->second : nullptr;
        }
        TextEntry e;
        e.lastDraw = drawSeq;
        TextRasterizer::Bitmap bmp;
        if (TextRasterizer::Shared().Render(s, px, bold, outline, align, wrap, bmp)) {
            e.texture = r.CreateTexture(bmp.width, bmp.height, bmp.rgba.data());
            e.width = bmp.width;
            e.height = bmp.height;
        }
        auto& slot = texts.emplace(StoredLineKey(key), e).first->second;
        return slot.texture ? &slot : nullptr;
    }

    void evict(Renderer& r) {
        for (auto it = texts.begin(); it != texts.end();) {
            // A line last used in draw 100 is still kept in draw 190 and goes in draw 191.
            if (drawSeq - it->second.lastDraw > kTextKeepDraws) {
                if (it->second.texture) r.DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }
};

UiSystem::UiSystem(App& app) : app_(app), impl_(std::make_unique<Impl>()) {
    app_.addPicker(this);
    // The pass lives as long as the renderer; this service lives as long as the app.
    passId_ =
        app_.Get<Renderer>().addPass(Renderer::kInterfacePass, [this](Painter& p) { Draw(p); });
}

UiSystem::~UiSystem() {
    app_.removePicker(this);
}

void UiSystem::addCanvas(Canvas* c) {
    // Adding a canvas twice keeps one entry, otherwise it would be laid out and drawn twice.
    for (auto& r : canvases_)
        if (r.get() == c) return;
    canvases_.emplace_back(c);
}

// Also clears out references whose canvas no longer exists.
void UiSystem::removeCanvas(Canvas* c) {
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [c](const Ref<Canvas>& r) { return !r.get() || r.get() == c; }),
                    canvases_.end());
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    collectCanvases(out);
    return out;
}

void UiSystem::collectCanvases(std::vector<Canvas*>& out) const {
    out.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // A higher sortingOrder is drawn later and so on top; among equals the canvas enabled last
    // wins.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
        if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
        return a->enableSeq() < b->enableSeq();
    });
}

// Runs the same walk as Draw without painting. The squeeze and tints of pressed buttons are
// included, so the corners are those on the screen.
std::vector<UiElement> UiSystem::Layout() const {
    std::vector<UiElement> out;
    for (Canvas* c : canvases()) {
        auto fn = [&](Object& o, const Parts& parts, const Vec2 q[4], const Inherited& in) {
            UiElement e;
            e.object = &o;
            e.canvas = c;
            for (int i = 0; i < 4; ++i)
                e.corners[i] = q[i];
            // Works on the element's copy, as the walk still needs the unsqueezed quad for the
            // button's centre.
            SqueezeOwn(parts, in, e.corners);
            e.opacity = OwnTint(parts, in).a;
            e.pickable = IsPickable(parts);
            out.push_back(e);
        };
        WalkTree(c->object(), *c, nullptr, Inherited{}, fn);
    }
    return out;
}

// Searches from the topmost element down, and elements that are not pickable let the press
// through. A pickable image with no button or trigger above it is returned itself and so covers
// what lies below. A button with `interactable` off is still returned, so the press does not slip
// through it either.
Object* UiSystem::PickElement(Vec2 screen) const {
    auto elements = Layout();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->pickable || !PointInQuad(it->corners, screen)) continue;
        // Pass the press up to the nearest button or event trigger (a caption inside a button).
        for (Object* o = it->object; o; o = o->parentObject()) {
            Parts p = PartsOf(*o);
            if (Usable(p.button) || Usable(p.trigger)) return o;
            // Checked after the canvas's own object has been tried, so a trigger on the canvas
            // counts but nothing above it does.
            if (o == &it->canvas->object()) break;
        }
        return it->object;
    }
    return nullptr;
}

// Takes the same upward path as PickElement, but from a given element and with no regard to
// position or to what covers it.
Object* UiSystem::PressTarget(Object* element) {
    if (!element) return nullptr;
    Canvas* canvas = FindCanvas(*element);
    if (!canvas) return element;
    for (Object* o = element; o; o = o->parentObject()) {
        Parts p = PartsOf(*o);
        if (Usable(p.button) || Usable(p.trigger)) return o;
        if (o == &canvas->object()) break;
    }
    return element;
}

Object* UiSystem::Pick(Vec2 screen, float& depth) {
    // Every interface hit has depth 0; which element is in front is settled by drawing order in
    // PickElement.
    depth = 0;
    return PickElement(screen);
}

void UiSystem::AfterSceneLoad() {
    // Lay out every canvas tree, inactive pages included, so that positions read before a page
    // is first shown are already right.
    std::vector<Object*> stack;
    for (Scene* s : {&app_.scenes().activeScene(), &app_.scenes().persistentScene()})
        for (Object* r : s->roots())
            stack.push_back(r);
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (o->GetComponent<Canvas>()) {
            if (auto* rt = o->GetComponent<RectTransform>()) {
                rt->Relayout();
            }
        }
        for (Transform* ch : o->transform().children())
            stack.push_back(&ch->object());
    }
}

void UiSystem::LateFrame(float) {
    // A window that became taller or shorter than 9:16 moves the overlays' edge bands.
    float e = Canvas::OverlayOverhang();
    // Relayout is done only when the value changes, not every frame.
    if (e == overlayOverhang_) return;
    overlayOverhang_ = e;
    for (Canvas* c : canvases())
        if (c->renderMode == CanvasMode::Overlay)
            if (auto* rt = c->GetComponent<RectTransform>()) rt->Relayout();
}

size_t UiSystem::cachedTextCount() const {
    return impl_->texts.size();
}

namespace {

// Draws one text into the quad `q` in three layers: shadow, outline, body. The line is rasterized
// at a size from Bucket and scaled by `s` to the wanted one, so lengths in the texture are
// multiplied by `s` to get window pixels. Positions run along the quad's own axes, so rotated
// elements work too.
void DrawTextElement(Painter& painter, Renderer& renderer, UiSystem::Impl& impl, const Text& t,
                     const RectTransform& rt, const Vec2 q[4], Color tint, Canvas& canvas) {
    if (t.text.empty() || t.color.a * tint.a <= 0.003f) return;
    SpriteFrame f{q[0], q[1] - q[0], q[3] - q[0]};
    float W = f.width(), H = f.height();
    Rect r = rt.rect();
    // Window pixels per canvas unit along the element's height (its scale included).
    float k = r.h > 1e-4f ? H / r.h : canvas.screenScale();
    if (r.h <= 1e-4f) {
        Vec3 ls = rt.object().transform().lossyScale();
        k *= std::fabs(ls.y);
    }
    float px = t.fontSize * k;
    if (px < 2.0f) return;
    auto& raster = TextRasterizer::Shared();
    if (!raster.available()) return;            // warned once when the font was looked for
    // The nine alignments count row by row: 5 gives column 2 and row 1, right and middle.
    int h = static_cast<int>(t.alignment) % 3;  // 0 left, 1 centre, 2 right
    int v = static_cast<int>(t.alignment) / 3;  // 0 upper, 1 middle, 2 lower
    float bucket = 0, s = 1;
    int wrap = 0;
    const UiSystem::Impl::TextEntry* body = nullptr;
    if (t.wrap && W > 1) {
        // Broken at the rectangle's width; with best fit, smaller until the lines fit its height.
        for (int attempt = 0; attempt < 5; ++attempt) {
            bucket = Bucket(px);
            s = px / bucket;
            // The wrap width is in texture pixels: for 300 window pixels drawn at 100 / 101 it is
            // about 303.
            wrap = ClampToInt(W / s, 1, 100000);
            body = impl.line(renderer, t.text, static_cast<int>(bucket), t.bold, 0, h, wrap);
            if (!t.bestFit || !body || body->height * s <= H * 1.02f || px < 6) break;
            // Smaller text has both lower and fewer lines, so the height falls roughly with the
            // square of the size. Text twice as high as the box is therefore scaled by 0.71, not
            // 0.5. Five tries at most, and the last rendering is drawn even if it is still too
            // high.
            px *= std::max(0.6f, std::sqrt(H / (body->height * s)));
        }
    } else {
        bucket = Bucket(px);
        s = px / bucket;
        body = impl.line(renderer, t.text, static_cast<int>(bucket), t.bold, 0, h);
        // Best fit from the rendered line's width (both lines stay cached: no font work per frame).
        if (body && t.bestFit && W > 1 && body->width * s > W * 0.98f) {
            px *= W * 0.98f / (body->width * s);
            bucket = Bucket(px);
            s = px / bucket;
            body = impl.line(renderer, t.text, static_cast<int>(bucket), t.bold, 0, h);
        }
    }
    if (!body) return;
    // Converted to texture pixels, at least 1 so that a thin outline does not vanish.
    int outline =
        t.outlineWidth > 0 ? ClampToInt(std::round(t.outlineWidth * k / s), 1, 1000) : 0;
    float dw = body->width * s, dh = body->height * s;
    float x = h == 0 ? 0 : h == 1 ? (W - dw) / 2 : W - dw;
    // Measured from the lower edge upwards, so upper alignment leaves H - dh below the text.
    float y = v == 0 ? H - dh : v == 1 ? (H - dh) / 2 : 0;
    Vec2 u = W > 1e-4f ? f.axisU / W : Vec2{1, 0};
    // A flat quad has no direction of its own; window y points down, so up is -1.
    Vec2 vv = H > 1e-4f ? f.axisV / H : Vec2{0, -1};
    auto quad = [&](float x0, float y0, float w, float hgt, TextureHandle tex, Color c) {
        Vec2 corners[4] = {f.origin + u * x0 + vv * y0, f.origin + u * (x0 + w) + vv * y0,
                           f.origin + u * (x0 + w) + vv * (y0 + hgt),
                           f.origin + u * x0 + vv * (y0 + hgt)};
        // Corner 0 is the lower left, while the first row of the bitmap is the top one.
        Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        painter.imageQuad(tex, corners, uvs, c);
    };
    Color main = Mul(t.color, tint);
    const UiSystem::Impl::TextEntry* rim = nullptr;
    // Must use the body's bucket, or the two would not line up. The wrap width grows by the
    // outline on both sides, which the wider outlined text takes up.
    if (outline > 0)
        rim = impl.line(renderer, t.text, static_cast<int>(bucket), t.bold, outline, h,
                        wrap > 0 ? wrap + 2 * outline : 0);
    if (t.shadow) {
        // At 36 pixels the shadow lies 2.5 pixels below and 0.8 to the right. It is cut from the
        // outlined line when there is one, to match the full shape.
        float drop = std::max(1.0f, px * 0.07f);
        const auto* sh = rim ? rim : body;
        float o = rim ? outline * s : 0;
        float ow = sh->width * s, oh = sh->height * s;
        Color shade{0, 0, 0, 0.35f * main.a};
        quad(x - o + drop * 0.3f, y - o - drop, ow, oh, sh->texture, shade);
    }
    if (rim) {
        // The outlined bitmap has a margin on every side, so it is moved back by that much to sit
        // around the body. It takes only the alpha of the text, so both fade together.
        float o = outline * s;
        quad(x - o, y - o, rim->width * s, rim->height * s, rim->texture,
             Mul(t.outlineColor, Color{1, 1, 1, main.a}));
    }
    quad(x, y, dw, dh, body->texture, main);
}

}  // namespace

void UiSystem::Draw(Painter& painter) {
    // Must come before any line is looked up, so that lines used in this frame carry the new
    // number and survive `evict`.
    ++impl_->drawSeq;
    Renderer& renderer = app_.Get<Renderer>();
    collectCanvases(impl_->drawnCanvases);
    for (Canvas* c : impl_->drawnCanvases) {
        auto fn = [&](Object&, const Parts& parts, const Vec2 q0[4], const Inherited& in) {
            // Copied because SqueezeOwn changes it and the walk still needs the original.
            Vec2 q[4] = {q0[0], q0[1], q0[2], q0[3]};
            SqueezeOwn(parts, in, q);
            Color tint = OwnTint(parts, in);
            if (Usable(parts.image) && (parts.image->texture || !parts.image->sprite.empty())) {
                const Image& img = *parts.image;
                float fill = img.fillAmount();
                Color col = Mul(img.color, tint);
                if (fill > 0 && col.a > 0.003f) {
                    SpriteFrame f{q[0], q[1] - q[0], q[3] - q[0]};
                    bool clipped = fill < 1;
                    if (clipped) {
                        // The picture is drawn whole and cut, not squashed: a fill of 0.25 shows
                        // the first quarter along its lower edge. The clip is the bounds of that
                        // part, and popClip below must match it.
                        SpriteFrame cut{f.origin, f.axisU * fill, f.axisV};
                        painter.pushClip(cut.bounds());
                    }
                    if (img.texture) {
                        Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                        painter.imageQuad(img.texture, q, uvs, col);
                    } else if (const SpriteInfo* s = UiSprites::Find(img.sprite)) {
                        s->draw(painter, f, SpriteStyle{col, img.shadow, impl_->dot(renderer)});
                    } else {
                        auto it = impl_->namedTextures.find(img.sprite);
                        TextureHandle tex;
                        if (it == impl_->namedTextures.end()) {
                            tex = renderer.NamedTexture(img.sprite);
                            // Stored even when null, so a wrong name is looked up and warned about
                            // once and not every frame.
                            impl_->namedTextures[img.sprite] = tex;
                            if (!tex)
                                Log::Warning("Image on \"" + img.object().path() +
                                             "\": no sprite \"" + img.sprite + "\"");
                        } else {
                            tex = it->second;
                        }
                        if (tex) {
                            Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
                            painter.imageQuad(tex, q, uvs, col);
                        } else if (const SpriteInfo* fallback = UiSprites::Find("rounded")) {
                            fallback->draw(painter, f,
                                           SpriteStyle{col, img.shadow, impl_->dot(renderer)});
                        }
                    }
                    if (clipped) painter.popClip();
                }
            }
            // Within one element the graphic covers the image, and the text covers both.
            if (Usable(parts.graphic))
                parts.graphic->DrawOnCanvas(painter, q, tint, c->screenScale());
            if (Usable(parts.text) && parts.rect)
                DrawTextElement(painter, renderer, *impl_, *parts.text, *parts.rect, q, tint, *c);
        };
        WalkTree(c->object(), *c, nullptr, Inherited{}, fn);
    }
    impl_->evict(renderer);
}

}  // namespace eng
