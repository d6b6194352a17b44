// The hero, the girl and the enemy: drawn figures in animated poses, dressed by CostumeArt and
// HatArt.
#include "game/art/CharacterArt.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/LookDraw.h"
#include "game/art/CostumeArt.h"
#include "game/art/HatArt.h"
#include "game/art/TintedPen.h"

namespace {

using namespace eng;

// What the body does. PoseFor turns it into joint angles and a Face.
enum class CharacterPose { Idle, Walk, Happy, Jump, Fall, Die, Sad };

// Pose names as animator states and looks give them; anything else shows the idle pose.
CharacterPose PoseNamed(std::string_view name) {
    static const std::pair<std::string_view, CharacterPose> kPoses[] = {
        {"Idle", CharacterPose::Idle},   {"Walk", CharacterPose::Walk},
        {"Happy", CharacterPose::Happy}, {"Jump", CharacterPose::Jump},
        {"Fall", CharacterPose::Fall},   {"Die", CharacterPose::Die},
        {"Sad", CharacterPose::Sad}};
    for (const auto& [n, pose] : kPoses)
        if (n == name) return pose;
    return CharacterPose::Idle;
}

// Filled in by Register. DrawCharacter compares a look's kind with the girl's and the enemy's, and
// draws any other kind as the hero.
LookKind gHero, gGirl, gEnemy;

using Hat = CostumeArt::Hat;
using Outfit = CostumeArt::Outfit;
using Figure = CostumeArt::Figure;
using enum CostumeArt::Extra;
using MarkPlace = CostumeArt::MarkPlace;

enum class Face { normal, happy, sad, surprised, dead, angry };

// One moment of a pose, as DrawCharacter needs it. Fields a pose leaves alone stay 0, which means
// limbs straight down and the figure upright on the floor.
struct PoseState {
    float legBack = 0, legFront = 0;  // radians from straight down, + forward
    float armBack = 0, armFront = 0;
    float bob = 0;   // in figure heights
    float lift = 0;  // in figure heights
    float turn = 0;  // whole figure, radians (dying falls over)
    float headTilt = 0;
    float kneeBend = 0;
    Face face = Face::normal;
};

// Computes the pose from t alone, the time since the pose began, and keeps nothing between frames.
// The enemy flag changes just the resting face of Idle and Walk, from normal to angry.
PoseState PoseFor(CharacterPose pose, float t, bool enemy) {
    PoseState s;
    switch (pose) {
        case CharacterPose::Idle:
            s.bob = 0.012f * std::sin(t * 2.4f);
            s.armBack = 0.12f + 0.05f * std::sin(t * 2.4f);
            s.armFront = -0.12f - 0.05f * std::sin(t * 2.4f);
            s.face = enemy ? Face::angry : Face::normal;
            break;
        case CharacterPose::Walk: {
            // One swing drives everything: the legs go opposite ways and each arm goes against the
            // leg on its side. The bob follows the cosine, so the body is highest when the legs
            // pass each other and lowest at full stride.
            float w = std::sin(t * 9);
            s.legBack = 0.55f * w;
            s.legFront = -0.55f * w;
            s.armBack = -0.7f * w;
            s.armFront = 0.7f * w;
            s.bob = 0.025f * std::fabs(std::cos(t * 9));
            s.face = enemy ? Face::angry : Face::normal;
            break;
        }
        case CharacterPose::Happy:
            // The absolute value makes a row of hops that never dip below the floor. Arms at about
            // 2.7 radians, some 155 degrees from straight down, are held overhead.
            s.lift = 0.1f * std::fabs(std::sin(t * 6));
            s.armBack = 2.7f + 0.3f * std::sin(t * 12);
            s.armFront = 2.7f - 0.3f * std::sin(t * 12);
            s.legBack = 0.15f;
            s.legFront = -0.15f;
            s.face = Face::happy;
            break;
        case CharacterPose::Jump: {
            // A single hop of 0.7 seconds: at t = 0.35, k is 0.5 and the lift peaks at 0.28
            // heights. Capping t keeps k at 1 afterwards, so the figure stays landed instead of
            // hopping again.
            float k = std::min(t, 0.7f) / 0.7f;
            s.lift = 0.28f * std::sin(k * kPi);
            s.armBack = 2.3f;
            s.armFront = 2.0f;
            s.legBack = -0.6f;
            s.legFront = 0.7f;
            s.kneeBend = 0.8f;
            s.face = Face::happy;
            break;
        }
        case CharacterPose::Fall:
            // The arms run one radian out of step, so they flail rather than beat together.
            s.armBack = 2.6f + 0.45f * std::sin(t * 15);
            s.armFront = 2.6f - 0.45f * std::sin(t * 15 + 1);
            s.legBack = 0.45f + 0.2f * std::sin(t * 11);
            s.legFront = -0.45f - 0.2f * std::sin(t * 11);
            s.face = Face::surprised;
            break;
        case CharacterPose::Die: {
            // The fall takes 0.45 seconds and then holds: k stops at 1, a quarter turn, with the
            // arms spread in proportion.
            float k = Clamp01(t / 0.45f);
            s.turn = -k * kPi / 2;
            s.armBack = 1.2f * k;
            s.armFront = 1.5f * k;
            s.legFront = 0.2f * k;
            s.face = Face::dead;
            break;
        }
        case CharacterPose::Sad:
            s.headTilt = -0.22f;
            s.bob = -0.012f + 0.006f * std::sin(t * 1.5f);
            s.armBack = 0.05f;
            s.armFront = -0.05f;
            s.face = Face::sad;
            break;
    }
    return s;
}

// Unit vector for an angle from straight down: 0 gives (0, -1) and a quarter turn gives (1, 0),
// forward.
Vec2 Down(float a) {
    return {std::sin(a), -std::cos(a)};
}

// Draws an arm or leg as two equal halves with a round hand or foot of radius endR. The knee angle
// is added to the lower half: a jump's front leg at 0.7 with knee 0.8 has its shin at 1.5, nearly
// level.
void Limb(const Figure& f, Vec2 joint, float angle, float len, float width, Color col, Color end,
          float endR, float knee = 0) {
    Vec2 mid = joint + Down(angle) * (len * 0.5f);
    Vec2 tip = mid + Down(angle + knee) * (len * 0.5f);
    // All the ink goes down before any colour; otherwise the outline of one half would cut across
    // the other at the joint. The width grows by twice the outline, the radius by one.
    f.pen.capsule(joint, mid, width + f.ow * 2, kInk);
    f.pen.capsule(mid, tip, width + f.ow * 2, kInk);
    f.pen.circle(tip, endR + f.ow, kInk);
    f.pen.capsule(joint, mid, width, col);
    f.pen.capsule(mid, tip, width, col);
    f.pen.circle(tip, endR, end);
}

// Draws the eyes, mouth and extras around head centre hc, each sized as a share of head radius hr.
// The caller passes a figure whose pen is already tilted with the head.
void DrawFace(const Figure& f, Vec2 hc, float hr, Face face, float t) {
    const Pen& p = f.pen;
    Vec2 fc = hc + Vec2{hr * 0.28f, -hr * 0.05f};  // the face looks the way the figure faces
    Color ink = Rgb(0x2a1a12);
    float er = hr * 0.2f;
    Vec2 e1 = fc + Vec2{-hr * 0.28f, hr * 0.12f}, e2 = fc + Vec2{hr * 0.22f, hr * 0.12f};
    // The eyes shut for 0.12 seconds in every 3.7. The shirt colour's remainder by 7 shifts the
    // moment, so figures in different shirts need not blink together.
    bool blink = std::fmod(t + static_cast<float>(f.o.shirt % 7), 3.7f) < 0.12f;
    switch (face) {
        case Face::dead:
            for (Vec2 e : {e1, e2}) {
                p.line(e + Vec2{-er, -er}, e + Vec2{er, er}, hr * 0.09f, ink);
                p.line(e + Vec2{-er, er}, e + Vec2{er, -er}, hr * 0.09f, ink);
            }
            p.arc(fc + Vec2{0, -hr * 0.55f}, hr * 0.2f, hr * 0.07f, 0.4f, 2.7f, ink);
            // Returns rather than breaks, so a dead face gets no lashes or cheek.
            return;
        case Face::happy:
            p.arc(e1, er * 0.8f, hr * 0.08f, 0.3f, 2.8f, ink);
            p.arc(e2, er * 0.8f, hr * 0.08f, 0.3f, 2.8f, ink);
            // The lower half of a disc makes the open mouth; the smaller, lighter one over it is
            // the tongue.
            p.sector(fc + Vec2{-hr * 0.03f, -hr * 0.25f}, hr * 0.3f, kPi, 2 * kPi, Rgb(0x6a1f1a));
            p.sector(fc + Vec2{-hr * 0.03f, -hr * 0.42f}, hr * 0.14f, kPi, 2 * kPi, Rgb(0xe8605a));
            break;
        case Face::surprised:
            for (Vec2 e : {e1, e2}) {
                p.circle(e, er * 1.15f, Color::White());
                p.circle(e, er * 0.55f, ink);
            }
            p.ellipse(fc + Vec2{0, -hr * 0.4f}, {hr * 0.14f, hr * 0.19f}, 0, Rgb(0x6a1f1a));
            break;
        case Face::sad:
            for (Vec2 e : {e1, e2})
                p.ellipse(e + Vec2{0, -er * 0.2f}, {er * 0.55f, er * 0.7f}, 0, ink);
            // The brows rise towards the middle of the face, the reverse of the angry ones.
            p.line(e1 + Vec2{-er, er * 1.6f}, e1 + Vec2{er, er * 2.0f}, hr * 0.06f, ink);
            p.line(e2 + Vec2{-er, er * 2.0f}, e2 + Vec2{er, er * 1.6f}, hr * 0.06f, ink);
            p.arc(fc + Vec2{0, -hr * 0.62f}, hr * 0.22f, hr * 0.07f, 0.5f, 2.64f, ink);
            // A tear below the front eye: it slides down 0.4 head radii in two seconds, then
            // starts again at the top.
            p.ellipse(e2 + Vec2{er * 0.3f, -er * 1.4f - std::fmod(t * 0.5f, 1.0f) * hr * 0.4f},
                      {er * 0.35f, er * 0.5f}, 0, Color{0.5f, 0.8f, 1, 0.9f});
            break;
        case Face::angry:
        case Face::normal:
            if (blink) {
                p.line(e1 + Vec2{-er * 0.7f, 0}, e1 + Vec2{er * 0.7f, 0}, hr * 0.07f, ink);
                p.line(e2 + Vec2{-er * 0.7f, 0}, e2 + Vec2{er * 0.7f, 0}, hr * 0.07f, ink);
            } else {
                for (Vec2 e : {e1, e2}) {
                    p.ellipse(e, {er * 0.55f, er * 0.75f}, 0, ink);
                    p.circle(e + Vec2{er * 0.15f, er * 0.3f}, er * 0.25f, Color{1, 1, 1, 0.9f});
                }
            }
            // Angry and normal share their eyes and blink, and part here: brows slanting down to
            // the middle with a downturned mouth, or a plain smile.
            if (face == Face::angry) {
                p.line(e1 + Vec2{-er * 1.1f, er * 1.6f}, e1 + Vec2{er * 1.0f, er * 0.9f}, hr * 0.1f,
                       ink);
                p.line(e2 + Vec2{-er * 1.0f, er * 0.9f}, e2 + Vec2{er * 1.1f, er * 1.6f}, hr * 0.1f,
                       ink);
                p.arc(fc + Vec2{0, -hr * 0.62f}, hr * 0.2f, hr * 0.07f, 0.6f, 2.54f, ink);
            } else {
                p.arc(fc + Vec2{0, -hr * 0.15f}, hr * 0.24f, hr * 0.07f, -2.5f, -0.64f, ink);
            }
            break;
    }
    if (face != Face::dead && !f.enemy && f.girl) {
        p.line(e1 + Vec2{-er * 0.6f, er * 0.7f}, e1 + Vec2{-er * 1.1f, er * 1.1f}, hr * 0.05f, ink);
        p.line(e2 + Vec2{er * 0.6f, er * 0.7f}, e2 + Vec2{er * 1.1f, er * 1.1f}, hr * 0.05f, ink);
    }
    // Cheeks.
    if (!f.enemy)
        p.circle(fc + Vec2{hr * 0.5f, -hr * 0.2f}, hr * 0.12f, Color{1, 0.45f, 0.45f, 0.35f});
}

// Draws one figure from back to front, so the order of the calls decides what covers what.
// Positions are fractions of the height H around the figure's centre, with the floor at -H/2.
void DrawCharacter(Painter& painter, const LookInstance& l) {
    bool girl = l.kind == gGirl, enemy = l.kind == gEnemy;
    CharacterPose pose = PoseNamed(l.pose);
    const Outfit& o = CostumeArt::OutfitOf(girl, enemy, l.costume);
    PoseState s = PoseFor(pose, l.poseTime, enemy);
    float H = l.size.y;
    Pen root(painter, l);
    // Facing: left mirrors the figure.
    if (l.direction == LookDirection::left) root.ax = -root.ax;
    // The figure stands on its feet; dying folds it over at the knees (0.35 H up), which come
    // down to the floor as it goes, so the body lies on the floor within about 1.3 H ahead of
    // where he stood instead of reaching a full height beyond his feet.
    float lying = std::fabs(std::sin(s.turn));
    float knee = 0.35f * H, kneeHeight = knee * (1 - lying) + 0.12f * H * lying;
    // The first step moves to the knees and turns there, the second goes back up to the figure's
    // centre. With no turn the two cancel out, leaving just the bob and lift.
    Pen pen =
        root.sub({0, -H / 2 + kneeHeight}, s.turn).sub({0, H / 2 - knee + (s.bob + s.lift) * H}, 0);
    // The third value is the outline width. Dividing by the pen's unit makes it smaller in figure
    // units as that unit grows, and the lower bound avoids dividing by zero. The seven empty
    // colours are filled in below.
    Figure f{pen, H, 2.2f / std::max(pen.unit, 1e-3f), {}, {}, {}, {}, {}, {}, {}, o, girl, enemy};
    // A material tint darkens the face (burnt); an enemy's tint covers its whole body.
    // The game keeps a character's material at mid grey (about 0.55) in normal play and turns it
    // to 0.2 when burnt: mid grey and lighter show the natural colours, darker chars the figure.
    Color tint = Color::White();
    // Zero alpha means no material tint, so the natural colours stay.
    if (l.color.a > 0) {
        auto k = [](float c) {
            // The power of 1.5 deepens the darkening: 0.55 gives 1, while a burnt 0.2 gives 0.36
            // and then about 0.22.
            float f = Clamp01(c / 0.55f);
            return f * std::sqrt(f);
        };
        tint = {k(l.color.r), k(l.color.g), k(l.color.b), 1};
    }
    Color skinBase = enemy && (o.extras & kTusks) ? Rgb(0x7aa84a)
                     : enemy                      ? Rgb(0xd8a078)
                                                  : Rgb(0xf6c9a0);
    // Clothes and hair take the tint on an enemy alone; the skin takes it on all figures.
    Color all = enemy ? tint : Color::White();
    f.skin = Color{skinBase.r * tint.r, skinBase.g * tint.g, skinBase.b * tint.b, 1};
    f.shirt = CostumeArt::Tinted(o.shirt, all);
    f.pants = CostumeArt::Tinted(o.pants, all);
    f.shoes = CostumeArt::Tinted(o.shoes, all);
    f.hair = CostumeArt::Tinted(o.hair, all);
    f.hatColor = CostumeArt::Tinted(o.hatColor, all);
    f.accent = CostumeArt::Tinted(o.accent, all);
    float ow = f.ow;

    float hr = 0.21f * H;
    // The hip at -0.12 H and a leg of 0.36 H put a straight leg's foot centre at -0.48 H, just
    // above the floor.
    Vec2 hip{0, -0.12f * H};
    Vec2 neck{0, 0.12f * H};
    Vec2 hc{0.01f * H, neck.y + hr * 0.85f};
    float legLen = 0.36f * H, legW = 0.1f * H;
    float armLen = 0.3f * H, armW = 0.085f * H;
    float torsoW = (enemy ? 0.4f : 0.32f) * H;
    Vec2 shoulderB{-0.1f * H, 0.08f * H}, shoulderF{0.08f * H, 0.08f * H};

    // Placed with the root pen, so it stays on the floor while the body hops. It shrinks with
    // height: at a jump's peak of 0.28 it is 0.58 of its full width. A figure falling over has
    // none.
    if (l.shadow && s.turn == 0) {
        Vec2 feet = root.at({0, -H / 2});
        float w = root.px(0.28f * H) * (1 - s.lift * 1.5f);
        painter.ellipse(feet, {w, w * 0.22f}, 0, Color{0, 0, 0, 0.3f});
    }
    Vec2 tc = (hip + neck) / 2;
    Vec2 tsize{torsoW, neck.y - hip.y + 0.06f * H};
    const CostumeArt::Body body{hip, neck, tc, tsize, hr, l.time, all};
    CostumeArt::DrawMarks(MarkPlace::back, f, body);
    HatArt::DrawHairBack(f, hc, hr);
    if (girl)
        Limb(f, hip + Vec2{0.05f * H, 0}, s.legFront, legLen, legW * 0.9f, f.skin, f.shoes,
             legW * 0.62f, s.kneeBend);
    // Back limbs, a little darker.
    Limb(f, hip + Vec2{-0.05f * H, 0}, s.legBack, legLen, girl ? legW * 0.9f : legW,
         Shade(girl ? f.skin : f.pants, 0.8f), Shade(f.shoes, 0.8f), legW * 0.62f, s.kneeBend);
    Limb(f, shoulderB, s.armBack, armLen, armW, Shade(f.shirt, 0.78f), Shade(f.skin, 0.85f),
         armW * 0.62f);
    // Body.
    if (girl) {
        // Dress: a bodice and a flared skirt.
        float sw = 0.52f * H;
        // Corners 0 and 1 are the hem, 2 and 3 the waist; the outline and the colours below rely
        // on the same order.
        Vec2 skirt[4] = {hip + Vec2{-sw / 2, -0.1f * H}, hip + Vec2{sw / 2, -0.1f * H},
                         tc + Vec2{torsoW * 0.4f, 0}, tc + Vec2{-torsoW * 0.4f, 0}};
        // Grown at the sides and hem but not at the waist, where the skirt meets the bodice.
        Vec2 skirtO[4] = {skirt[0] + Vec2{-ow, -ow}, skirt[1] + Vec2{ow, -ow},
                          skirt[2] + Vec2{ow, 0}, skirt[3] + Vec2{-ow, 0}};
        pen.rrect(tc + Vec2{0, 0.05f * H}, tsize * 0.85f + Vec2{ow * 2, ow * 2}, 0.06f * H, kInk);
        pen.poly(skirtO, 4, kInk);
        Color cols[4] = {Shade(f.pants, 0.8f), Shade(f.pants, 0.8f), Shade(f.pants, 1.15f),
                         Shade(f.pants, 1.15f)};
        pen.polyGradient(skirt, cols, 4);
        pen.rrect(tc + Vec2{0, 0.05f * H}, tsize * 0.85f, 0.06f * H, Shade(f.shirt, 1.1f),
                  Shade(f.shirt, 0.85f));
        pen.line(skirt[0] + Vec2{ow, ow * 1.5f}, skirt[1] + Vec2{-ow, ow * 1.5f}, ow * 1.5f,
                 f.accent.withAlpha(0.9f));
    } else {
        // Drawn before the torso, which covers the middle of these marks.
        CostumeArt::DrawMarks(MarkPlace::robe, f, body);
        pen.rrect(tc, tsize + Vec2{ow * 2, ow * 2}, 0.08f * H, kInk);
        pen.rrect(tc, tsize, 0.08f * H, Shade(f.shirt, 1.12f), Shade(f.shirt, 0.8f));
        // Trousers top.
        pen.rrect(hip + Vec2{0, 0.02f * H}, {torsoW, 0.08f * H}, 0.03f * H, Shade(f.pants, 1.0f));
    }
    CostumeArt::DrawMarks(MarkPlace::torso, f, body);
    // Front leg (girls' legs show below the skirt).
    Limb(f, hip + Vec2{0.05f * H, 0}, s.legFront, legLen, legW, girl ? f.skin : f.pants, f.shoes,
         legW * 0.62f, s.kneeBend);
    // A half-length limb in the skirt's colour that follows the back leg; its end radius is close
    // to zero so that no foot shows at its tip.
    if (girl)
        Limb(f, hip + Vec2{-0.05f * H, 0}, s.legBack, legLen * 0.5f, legW * 1.2f, f.pants, f.pants,
             0.001f);
    // Neck, head, face, hair, hat.
    pen.rrect(neck + Vec2{0, 0.02f * H}, {0.08f * H, 0.08f * H}, 0.02f * H, Shade(f.skin, 0.85f));
    CostumeArt::DrawMarks(MarkPlace::neck, f, body);
    // Tilting at the neck and then moving to the head's centre makes the head swing on the neck.
    // From here on the head's centre is (0, 0).
    Pen head = pen.sub(neck, s.headTilt).sub(hc - neck, 0);
    // The same figure with the head's pen, for whatever must tilt with the head. It copies the
    // colours, so they have to be final by now.
    Figure hf{head,   H,          f.ow,     f.skin, f.shirt, f.pants, f.shoes,
              f.hair, f.hatColor, f.accent, o,      girl,    enemy};
    head.circle({0, 0}, hr + ow, kInk);
    head.circleGradient({-hr * 0.15f, hr * 0.2f}, hr, Shade(f.skin, 1.08f), Shade(f.skin, 0.9f));
    // Ear.
    head.ellipse({-hr * 0.62f, -hr * 0.12f}, {hr * 0.14f + ow, hr * 0.19f + ow}, 0, kInk);
    head.ellipse({-hr * 0.62f, -hr * 0.12f}, {hr * 0.14f, hr * 0.19f}, 0, Shade(f.skin, 0.95f));
    head.arc({-hr * 0.6f, -hr * 0.12f}, hr * 0.08f, hr * 0.04f, 1.2f, 4.4f, Shade(f.skin, 0.7f));
    CostumeArt::DrawMarks(MarkPlace::chin, hf, body);
    Face face = PoseFor(pose, l.poseTime, enemy).face;
    // A mask changes the order: front hair is left out and the face goes on after the mask, which
    // would otherwise hide it. Other hats are drawn over the face. The face runs on l.time, not
    // the pose's time, so a new pose does not restart the blinking.
    if (o.hat != Hat::mask) HatArt::DrawHairFront(hf, {0, 0}, hr);
    if (o.hat != Hat::mask) DrawFace(hf, {0, 0}, hr, face, l.time);
    CostumeArt::DrawMarks(MarkPlace::face, hf, body);
    if (o.hat == Hat::mask) {
        HatArt::DrawHat(hf, {0, 0}, hr, l.time);
        // Over a mask the happy face is replaced by the normal one.
        DrawFace(hf, {0, 0}, hr, face == Face::happy ? Face::normal : face, l.time);
    } else {
        HatArt::DrawHat(hf, {0, 0}, hr, l.time);
    }
    // A dark band across the eyes, drawn after the face and hat. It spans -0.07 to 0.31 head radii
    // in height and the eyes sit at 0.07; being slightly transparent, it lets them show faintly.
    if (enemy && o.hat == Hat::bandana)
        head.rrect({hr * 0.35f, hr * 0.12f}, {hr * 1.3f, hr * 0.38f}, hr * 0.15f,
                   Color{0.05f, 0.05f, 0.06f, 0.85f});
    // Front arm on top.
    Limb(f, shoulderF, s.armFront, armLen, armW, f.shirt, f.skin, armW * 0.62f);
    // Smoke rises from a burnt figure.
    float lum = f.skin.r * 0.3f + f.skin.g * 0.59f + f.skin.b * 0.11f;
    // Measured on the tinted skin: the hero's natural tone is about 0.82, and a burnt tint of 0.22
    // brings it to about 0.18, under the limit.
    if (lum < 0.3f) {
        for (int i = 0; i < 3; ++i) {
            // Three puffs a third of a cycle apart. Each rises half a height in about 1.7 seconds
            // while it widens and fades to nothing, so its jump back to the start is not seen.
            float ph = std::fmod(l.time * 0.6f + i / 3.0f, 1.0f);
            pen.glow(hc + Vec2{(i - 1) * 0.08f * H + 0.05f * H * std::sin(l.time * 2 + i),
                               hr + ph * 0.5f * H},
                     (0.08f + 0.12f * ph) * H, Color{0.35f, 0.33f, 0.32f, 0.6f * (1 - ph)},
                     Blend::Alpha);
        }
    }
}

// The scaled height plus a small gap; the absolute value keeps it positive when the look is
// flipped by a negative scale.
float CaptionDrop(const LookInstance& l) {
    return std::fabs(l.size.y * l.scale.y) + 0.02f;
}

}  // namespace

// Must run before a figure is drawn, since DrawCharacter tells the figures apart by the ids stored
// here. All three share one draw function and one caption rule.
void CharacterArt::Register() {
    auto figure = [](const char* name, int layer) {
        LookKindInfo k{name, layer, DrawCharacter};
        k.figure = true;
        k.captionDrop = CaptionDrop;
        return LookKinds::Register(k);
    };
    gEnemy = figure("enemy", 20);
    gGirl = figure("girl", 21);
    gHero = figure("hero", 22);
    // Registered without a draw function and flagged as an outfit, unlike the three figures above.
    LookKindInfo outfit{"costume", 27};
    outfit.outfit = true;
    LookKinds::Register(outfit);
}
