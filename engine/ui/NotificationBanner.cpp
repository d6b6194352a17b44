/*
 * Shows delivered notifications as cards stacked from the top of the screen. Frame drops the
 * expired cards and copies new deliveries into shown_, using seen_ as the index of the first one
 * not yet taken, which relies on the service adding to the end of its list. Draw runs separately
 * as a renderer pass and only reads shown_, working out fade, wrapping and position afresh each
 * time.
 */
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
            // The cut may have split a UTF-8 character, so a non-ASCII one at the end is removed
            // whole: first its continuation bytes, then its lead byte. The dots come on top of
            // `max`, so a limit of 60 can return 63 bytes.
            while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
                out.pop_back();
            if (!out.empty() && (static_cast<unsigned char>(out.back()) & 0x80)) out.pop_back();
            out += "...";
            break;
        }
        // Control bytes, line breaks among them, turn into spaces; bytes from 0x80 up pass
        // through, which keeps UTF-8 text intact.
        out += c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c);
    }
    return out;
}

}  // namespace

NotificationBanner::NotificationBanner(App& app) : app_(app) {
    // Placed after the interface pass, so the cards lie over the canvases.
    app_.Get<Renderer>().addPass(Renderer::kInterfacePass + 50, [this](Painter& p) { Draw(p); });
}

void NotificationBanner::Frame(float) {
    double now = app_.time();
    std::erase_if(shown_, [now](const Shown& s) { return now - s.since > kShowSeconds; });
    auto* service = app_.Find<Notifications>();
    if (!service) return;
    const auto& delivered = service->delivered();
    for (; seen_ < delivered.size(); ++seen_) {
        // When the stack is full the oldest card makes room, so a burst leaves the newest ones
        // showing.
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
    float y = 40;  // reference pixels from the top
    for (const Shown& b : shown_) {
        float age = static_cast<float>(now - b.since);
        // The smaller of two ramps, 0.3 s in and 0.5 s out: at age 0.15 the card is half visible,
        // and again 0.25 s before its end. The clamp holds it at 1 in between.
        float fade = std::clamp(std::min(age / 0.3f, (kShowSeconds - age) / 0.5f), 0.0f, 1.0f);
        // The body on at most two lines that fit the card.
        const float textSize = 36 * s, textWidth = 790 * s;
        std::vector<std::string> lines;
        if (p.hasFont()) {
            std::string line, rest = b.text;
            while (!rest.empty() && lines.size() < 2) {
                size_t space = rest.find(' ');
                std::string word = rest.substr(0, space);
                std::string tried = line.empty() ? word : line + " " + word;
                // A word that does not fit closes the line and is tried again on an empty one.
                // There it is taken whatever its width, so the loop always moves on.
                if (!line.empty() && p.measureText(tried, textSize).x > textWidth) {
                    lines.push_back(line);
                    line.clear();
                    continue;
                }
                line = tried;
                rest = space == std::string::npos ? "" : rest.substr(space + 1);
            }
            if (!line.empty() && lines.size() < 2) lines.push_back(line);
            // Text is left over only when two lines were already full, so the dots mark a body cut
            // short.
            if (!rest.empty() && !lines.empty()) {
                std::string& last = lines.back();
                // Bytes are dropped until the line fits with its dots. As this can stop inside a
                // UTF-8 character, the next two steps remove a non-ASCII one at the end whole.
                while (!last.empty() && p.measureText(last + "...", textSize).x > textWidth)
                    last.pop_back();
                while (!last.empty() && (static_cast<unsigned char>(last.back()) & 0xC0) == 0x80)
                    last.pop_back();
                if (!last.empty() && (static_cast<unsigned char>(last.back()) & 0x80))
                    last.pop_back();
                last += "...";
            }
        }
        // At least one line is counted, so a card without body text or font is 166 high, and one
        // with two lines is 212.
        float height = 120 + 46 * static_cast<float>(std::max<size_t>(lines.size(), 1));
        Vec2 topLeft = cam.ReferenceToScreen({40, y});
        Rect card{topLeft.x, topLeft.y, 1000 * s, height * s};
        Color ink{0.09f, 0.08f, 0.18f, fade};
        p.roundedRect({card.x, card.y + 6 * s, card.w, card.h}, 34 * s,
                      Color{0, 0, 0, 0.35f * fade});
        p.roundedRect(card, 34 * s, Color{0.09f, 0.08f, 0.18f, 0.94f * fade});
        // A bell on a gold disc.
        Vec2 c{card.x + 90 * s, card.y + 95 * s};
        p.circle(c, 56 * s, Color{1.0f, 0.78f, 0.23f, fade});
        p.circle({c.x, c.y - 8 * s}, 24 * s, ink);
        p.roundedRect({c.x - 24 * s, c.y - 8 * s, 48 * s, 28 * s}, 4 * s, ink);
        p.roundedRect({c.x - 34 * s, c.y + 16 * s, 68 * s, 10 * s}, 5 * s, ink);
        p.circle({c.x, c.y + 32 * s}, 8 * s, ink);
        p.circle({c.x, c.y - 34 * s}, 6 * s, ink);
        if (p.hasFont()) {
            p.text(b.title, {card.x + 175 * s, card.y + 30 * s}, 46 * s,
                   Color{1, 0.85f, 0.35f, fade});
            // The step of 46 per line matches the one used for the card's height.
            for (size_t i = 0; i < lines.size(); ++i)
                p.text(lines[i], {card.x + 175 * s, card.y + (94 + 46 * static_cast<float>(i)) * s},
                       textSize, Color{1, 1, 1, fade});
        }
        // y stays in reference pixels, unscaled: after a one-line card at 40 the next starts at 40
        // + 166 + 24 = 230.
        y += height + 24;
    }
}

}  // namespace eng
