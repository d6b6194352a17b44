/*
 * Throws a burst of sparks, moves them each frame and draws the live ones as a glow with a bright
 * core. Play refills the shared list, Update ages and moves it, and DrawOnCanvas only reads it. A
 * spark whose age has reached its life stays in the list, skipped, until the next burst.
 */
#include "engine/ui/UiParticles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"

namespace eng {

ENG_COMPONENT(UiParticles)

void UiParticles::Reflect(TypeBuilder<UiParticles>& t) {
    t.field("count", &UiParticles::count, Between(0, 10000))
        .field("lifetime", &UiParticles::lifetime)
        .field("speed", &UiParticles::speed)
        .field("gravity", &UiParticles::gravity)
        .field("size", &UiParticles::size, Between(0, 1e4))
        .field("color", &UiParticles::color)
        .field("color2", &UiParticles::color2)
        .field("playOnEnable", &UiParticles::playOnEnable)
        .method("Play", &UiParticles::Play);
}

void UiParticles::OnEnable() {
    if (playOnEnable) Play();
}

void UiParticles::Play() {
    int n = std::max(0, count);
    sparks_.resize(static_cast<size_t>(n));
    for (Spark& s : sparks_) {
        Vec2 dir = Random::insideUnitCircle();
        float len = dir.length();
        // Too short to give a direction or to divide by, so the spark goes straight up.
        if (len < 0.05f) dir = {0, 1}, len = 1;
        // Mostly outwards and upwards, a few slow ones stay near the middle.
        Vec2 out = dir * (1.0f / len);
        float v = speed * Random::Range(0.35f, 1.0f);
        s.position = out * (size * 0.5f);
        // The added 0.35 of speed lifts the whole burst: at speed 900 a spark sent straight up
        // starts at up to 1215.
        s.velocity = {out.x * v, out.y * v + speed * 0.35f};
        s.age = 0;
        // The floor keeps life above zero, as DrawOnCanvas divides by it.
        s.life = std::max(0.05f, lifetime * Random::Range(0.6f, 1.0f));
        s.mix = Random::value();
    }
}

int UiParticles::aliveCount() const {
    return static_cast<int>(std::count_if(sparks_.begin(), sparks_.end(),
                                          [](const Spark& s) { return s.age < s.life; }));
}

void UiParticles::Update() {
    float dt = Time::deltaTime();
    for (Spark& s : sparks_) {
        if (s.age >= s.life) continue;
        s.age += dt;
        s.velocity.y -= gravity * dt;
        // Capped at 1, so a very long frame stops a spark instead of reversing it.
        s.velocity = s.velocity * (1.0f - std::min(1.0f, 1.5f * dt));  // air drag
        s.position = s.position + s.velocity * dt;
    }
}

void UiParticles::DrawOnCanvas(Painter& painter, const Vec2 corners[4], Color tint,
                               float pixelsPerUnit) const {
    Vec2 centre = (corners[0] + corners[2]) * 0.5f;
    for (const Spark& s : sparks_) {
        if (s.age >= s.life) continue;
        float t = s.age / s.life;
        Color c = Color::Lerp(color, color2, s.mix);
        // Halfway through its life a spark keeps 0.75 of its alpha and 0.65 of its size.
        c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a * (1.0f - t * t)};
        float r = size * (1.0f - 0.7f * t) * pixelsPerUnit;
        Vec2 at{centre.x + s.position.x * pixelsPerUnit, centre.y - s.position.y * pixelsPerUnit};
        painter.glow(at, r * 2.2f, {c.r, c.g, c.b, c.a * 0.5f});
        painter.circle(at, r * 0.45f, c);
    }
}

}  // namespace eng
