#pragma once
// A burst of sparks over an interface element (a chest that opens, a prize that lands). Sparks
// fly out from the element's centre in canvas units, fall, shrink and fade. `Play` starts a new
// burst; with `playOnEnable` every activation does.
#include <vector>

#include "engine/ui/UiGraphic.h"

namespace eng {

class UiParticles : public UiGraphic {
public:
    // ---- data fields ----
    int count = 40;                     // "count": sparks per burst
    float lifetime = 1.0f;              // "lifetime", seconds
    float speed = 900;                  // "speed": top launch speed, canvas units per second
    float gravity = 1800;               // "gravity": downward pull, canvas units per second squared
    float size = 22;                    // "size": spark radius at launch, canvas units
    Color color{1.0f, 0.85f, 0.3f, 1};  // "color" and "color2": each spark picks between them
    Color color2{1.0f, 1.0f, 0.85f, 1};
    bool playOnEnable = true;  // "playOnEnable"

    static void Reflect(TypeBuilder<UiParticles>& t);

    void Play();
    int aliveCount() const;

    void OnEnable() override;
    void Update() override;
    void DrawOnCanvas(Painter& painter, const Vec2 corners[4], Color tint,
                      float pixelsPerUnit) const override;

private:
    struct Spark {
        Vec2 position;  // canvas units from the element's centre, y up
        Vec2 velocity;
        float age;
        float life;
        float mix;  // 0 `color` .. 1 `color2`
    };
    std::vector<Spark> sparks_;  // reused from burst to burst
};

}  // namespace eng
