#pragma once
// Kinds of look, registered by name. The engine knows only "none" (draws nothing); the game
// registers its own kinds: the name scenes use, the layer that orders looks at the same depth,
// and the drawing. A scene naming a kind nobody registered fails to load, listing the known ones.
// Kinds are registered while the program starts (static registration), before any scene loads.
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class Painter;
class ParticleSystem;
class Renderer;
struct LookInstance;

// A registered kind, compared by identity; the default is "none".
struct LookKind {
    int index = 0;
    bool operator==(const LookKind&) const = default;
    const struct LookKindInfo& info() const;
    const std::string& name() const;
};

struct LookKindInfo {
    std::string name;
    // Looks at the same depth are drawn in rising layers (lines sit at kLineLayer, particles
    // without a look of their own at kParticleLayer).
    int layer = 0;
    void (*draw)(Painter&, const LookInstance&) = nullptr;
    // When set, looks of this kind that follow one another at one depth are drawn in one call,
    // so that touching pieces merge (drops of a liquid).
    void (*drawRun)(Painter&, const LookInstance* looks, int count) = nullptr;
    // When set, the look is not drawn itself: it styles the particle system on its object.
    void (*drawParticles)(Painter&, const ParticleSystem&, float time) = nullptr;
    // Height below the look's position where its caption (`text`) goes; null: the look's
    // height. `caption` false: `text` is the look's own content and no caption is drawn.
    float (*captionDrop)(const LookInstance&) = nullptr;
    bool caption = true;
    // A figure takes its pose from the "pose" of its animator's state and its outfit from the
    // first active child look of an `outfit` kind; an outfit kind draws nothing.
    bool figure = false;
    bool outfit = false;
};

inline constexpr int kLineLayer = 23;
inline constexpr int kParticleLayer = 19;

class LookKinds {
public:
    // Adds a kind; a second kind of the same name is a programming error (throws).
    static LookKind Register(LookKindInfo info);
    static bool Find(const std::string& name, LookKind& out);
    static const LookKindInfo& Info(LookKind kind);
    static std::vector<std::string> Names();
    // What is drawn behind every scene; nothing when none is set.
    static void SetBackdrop(void (*draw)(Painter&, Renderer&, float time));
    static void (*Backdrop())(Painter&, Renderer&, float time);
};

template <>
struct FieldTraits<LookKind> {
    static void load(LookKind& out, const DataValue& v, RefResolver&);
    static void copy(LookKind& dst, const LookKind& src, const RefRemap&) { dst = src; }
};

}  // namespace eng
