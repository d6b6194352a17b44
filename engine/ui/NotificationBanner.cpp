#include "engine/ui/NotificationBanner.h"

#include <algorithm>

#include "engine/platform/Notifications.h"
#include "engine/render/Painter.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

// Text kept from a notification: printable, one line, cut to `max` bytes.
std::string OneLine(const std::string& s, size_t max) {
    std::string out;
    for (unsigned char c : s) {
        if (out.size() >= max) {
            while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
                out.pop_back();
            if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80)) out.pop_back();
            out += "...";
            break;
        }
        out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
    }
    return out;
}

}  // namespace

NotificationBanner::NotificationBanner(App& app) : app_(app) {
    pass_ = app_.Get<Renderer>().addPass(Renderer::kInterfacePass + 50,
                                         [this](Painter& p) { Draw(p); });
}

NotificationBanner::~NotificationBanner() {
    if (auto* r = app_.Find<Renderer>()) r->removePass(pass_);
}

void NotificationBanner::Frame(float) {
    double now = app_.time();
    std::erase_if(shown_, [now](const Shown& s) { return now - s.since > kShowSeconds; });
    auto* service = app_.Find<Notifications>();
    if (!service) return;
    const auto& delivered = service->delivered();
    for (; seen_ < delivered.size(); ++seen_) {
        if (shown_.size() >= kMaxShown) shown_.erase(shown_.begin());
        shown_.push_back(
            {OneLine(delivered[seen_].title, 60), OneLine(delivered[seen_].text, 90), now});
    }
}

void NotificationBanner::Draw(Painter& p) {
    if (shown_.empty()) return;
    const Camera& cam = p.camera();
    float s = cam.referenceScale();
    double now = app_.time();
    float y = 40;
    for (const Shown& b : shown_) {
        float age = static_cast<float>(now - b.since);
        float fade = std::clamp(std::min(age / 0.3f, (kShowSeconds - age) / 0.5f), 0.0f, 1.0f);
        Vec2 topLeft = cam.ReferenceToScreen({40, y});
        Rect card{topLeft.x, topLeft.y, 1000 * s, 170 * s};
        p.roundedRect({card.x, card.y + 6 * s, card.w, card.h}, 34 * s,
                      Color{0, 0, 0, 0.35f * fade});
        p.roundedRect(card, 34 * s, Color{0.09f, 0.08f, 0.18f, 0.94f * fade});
        p.circle({card.x + 85 * s, card.y + card.h / 2}, 52 * s, Color{1.0f, 0.78f, 0.23f, fade});
        p.circle({card.x + 85 * s, card.y + card.h / 2 - 6 * s}, 22 * s,
                 Color{0.09f, 0.08f, 0.18f, fade});
        p.rect({card.x + 81 * s, card.y + card.h / 2 + 22 * s, 8 * s, 18 * s},
               Color{0.09f, 0.08f, 0.18f, fade});
        if (p.hasFont()) {
            p.text(b.title, {card.x + 170 * s, card.y + 28 * s}, 48 * s,
                   Color{1, 0.85f, 0.35f, fade});
            p.text(b.text, {card.x + 170 * s, card.y + 94 * s}, 36 * s, Color{1, 1, 1, fade});
        }
        y += 195;
    }
}

}  // namespace eng
