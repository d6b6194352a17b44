/*
 * Plays each order of each subset of a level's pins, lifts and rope cutters without drawing, and
 * judges from the outcomes whether the level can be won and lost. RunCheck parses the arguments
 * and takes one level at a time: SurveyLevel reads what the level holds, AllPlays lists the plays,
 * and a Pool of forked workers runs them through a Player that opens a fresh app per play. Results
 * return as JSON lines over pipes and land at the index of their play. Plays go in waves by number
 * of taps, since a longer play may copy the result of its shorter start. Judge then turns the
 * results into counts, warnings and a pass or fail.
 */
#include "app/Checker.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

#include "app/Options.h"
#include "app/Session.h"
#include "engine/audio/Audio.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/physics/ParticleSystem.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/platform/AdService.h"
#include "engine/render/LevelBounds.h"
#include "engine/render/Renderer.h"
#include "engine/ui/OutcomeProbe.h"
#include "engine/ui/UiSystem.h"
#include "game/characters/EnemyController.h"
#include "game/characters/GirlCharController.h"
#include "game/characters/PlayerController.h"
#include "game/outcome/UIController.h"
#include "game/state/Levelshandler.h"

namespace latchworks {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Plays run at the runner's fixed frame, so that a recorded play replays to the frame.
constexpr float kFrame = 1.0f / 60.0f;
// Counted in frames, so the thresholds below that are given per sample change their meaning if
// this number or kFrame does.
constexpr int kSampleFrames = 6;         // the world is looked at every 0.1 s
constexpr float kQuietDistance = 0.01f;  // units per sample: 0.1 units a second
constexpr float kQuietGas = 0.05f;       // a cloud's lowest puff, units per sample
constexpr double kMinSettle = 0.5;       // a pin slides for about this long
constexpr int kQuietSamples = 3;         // quiet for 0.3 s counts as settled
constexpr double kMaxSettle = 5.0;       // a patrolling character never settles
// Slack around the level's bounds, in world units, before something counts as gone or outside.
constexpr float kBoundsMargin = 0.5f;
// Compared with the smaller side of a tap area, in world units.
constexpr float kMinTapSize = 0.8f;
constexpr float kSafeTop = 1.5f, kSafeBottom = 1.0f;  // the overlay's buttons live there

// Empty levels means all levels of the scene, and jobs 0 means one process a core; RunCheck fills
// in both once the arguments are parsed.
struct CheckOptions {
    std::vector<int> levels;
    std::string contentDir;
    std::string scene = "InGame";
    int jobs = 0;
    std::string jsonFile = "latchworks-check.json";
    bool record = false;
    double limit = 12;  // game seconds after the last tap
    uint64_t seed = 1;
    bool quiet = false;
};

struct Tappable {
    std::string path, name, kind;
    float width = 0, height = 0;  // the tap area's extent on screen, in world units
    float x = 0, y = 0;           // its centre
};

// The default extent, 9 by 16 units around the origin, stays in force for a level whose root has
// no LevelBounds component.
struct Rect {
    float minX = -4.5f, minY = -8, maxX = 4.5f, maxY = 8;
    // The edges count as inside. With the default rectangle and a margin of 0.5, x = 5.0 is still
    // inside and x = 5.1 is not.
    bool contains(float x, float y, float margin) const {
        return x >= minX - margin && x <= maxX + margin && y >= minY - margin && y <= maxY + margin;
    }
};

// What a level holds, read once before the plays.
struct Survey {
    int level = 0;
    std::string name, file;
    // Objects are remembered by path and not by pointer, because each play loads the scene anew
    // and has to find them again in its own app.
    std::string rootPath;
    Rect bounds;
    // The position in this list is the number that Play::order uses for a tap, so the list must
    // not be reordered once the plays are made.
    std::vector<Tappable> tappables;
    std::vector<std::string> characters;  // hero, girl, enemies
    std::vector<std::string> gemPiles;
    std::vector<double> offsets;    // extra tap delays for levels that depend on timing
    std::set<std::string> allowed;  // warning kinds the level file accepts, with a reason
};

// One play: taps in order; delay 0 taps each when the world has settled, else that many
// seconds after the previous tap (the first always waits for the world to settle).
struct Play {
    // Indices into Survey::tappables; each index occurs at most once in a play.
    std::vector<int> order;
    double delay = 0;
};

// Times are game seconds since the play's app started, and -1 stands for "did not happen". The
// outcome starts as "none", so a play that reaches its time limit needs no further marking.
struct PlayResult {
    std::string outcome = "none";  // "won", "lost", "none", or "crashed"
    double outcomeTime = -1;
    double endTime = 0;
    std::vector<double> tapTimes;       // when each tap was made; fewer when the play ended first
    std::vector<std::string> vanished;  // characters and gem piles gone without an outcome
    std::vector<std::string> outside;   // bodies that ended outside the level's bounds
    double declaredTime = -1;           // when the win or loss was declared (the page opens later)
    double settledAfterLast = -1;       // when the world settled after the last tap (-1: never)
    bool run = true;                    // false: decided by a shorter play with the same start
};

// The worker's half of the pipe format; ResultFromJson is the other half and must read the same
// keys. The run flag is left out: a result that comes from a worker was simulated, which is the
// flag's default.
json ResultToJson(const PlayResult& r) {
    return {{"outcome", r.outcome},           {"outcomeTime", r.outcomeTime},
            {"endTime", r.endTime},           {"settledAfterLast", r.settledAfterLast},
            {"declaredTime", r.declaredTime}, {"tapTimes", r.tapTimes},
            {"vanished", r.vanished},         {"outside", r.outside}};
}

// Uses at(), which throws on a missing key, so a field added here must be added to ResultToJson as
// well.
PlayResult ResultFromJson(const json& j) {
    PlayResult r;
    r.outcome = j.at("outcome").get<std::string>();
    r.outcomeTime = j.at("outcomeTime").get<double>();
    r.endTime = j.at("endTime").get<double>();
    r.settledAfterLast = j.at("settledAfterLast").get<double>();
    r.declaredTime = j.at("declaredTime").get<double>();
    r.tapTimes = j.at("tapTimes").get<std::vector<double>>();
    r.vanished = j.at("vanished").get<std::vector<std::string>>();
    r.outside = j.at("outside").get<std::vector<std::string>>();
    return r;
}

// Formats with a set number of decimals, for texts, script times and the keys that plays are
// looked up by.
std::string Fixed(double v, int digits) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Game times in scripts are written a little early so that a replay makes the tap in the same
// frame (actions run when their time is at most the frame's time).
std::string ScriptTime(double t) {
    // Rounds down to the millisecond. A tap at frame 31, 0.516667 s, is written as 0.516: that is
    // past frame 30 at 0.5 and not past frame 31, so the replay taps in frame 31. Rounding to
    // 0.517 would move it to frame 32. The small addend keeps a time that lies a hair under a
    // whole millisecond from losing one.
    return Fixed(std::floor(t * 1000.0 + 1e-6) / 1000.0, 3);
}

// ---- one app, one play -------------------------------------------------------------------

class Player {
public:
    Player(const CheckOptions& o, std::string content) : o_(o), content_(std::move(content)) {}

    // A fresh app with the level loaded, as `latchworks run --no-save --level N` starts.
    bool open(int level, std::string& error) {
        // The old app must be gone before the next is built. The assignment from make_unique
        // further down would construct the new one first and destroy the old one after, so that
        // two would exist at once.
        app_.reset();
        eng::Log::SetEcho(false);
        eng::AppOptions ao;
        ao.contentRoot = content_;
        // The same seed for each play, so that two plays differ by their taps and not by their
        // random numbers.
        ao.seed = o_.seed;
        ao.echoLog = false;
        eng::AudioSystem::EnableDevice(false);
        app_ = std::make_unique<eng::App>(std::move(ao));
        // Has to be stored before the scene loads, because this is how the wanted level is passed
        // to it.
        app_->store().setInt("LEVELSUNLOCK", level);
        app_->Get<eng::AdService>();
        app_->Get<eng::AudioSystem>();
        app_->Get<eng::Renderer>();  // never opened: nothing is drawn
        if (!app_->scenes().sceneExists(o_.scene)) {
            error = "no scene \"" + o_.scene + "\" (" + app_->scenes().sceneFile(o_.scene) + ")";
            return false;
        }
        try {
            // A SceneError becomes an error text for the caller. Other exceptions pass through; in
            // a worker they end the process, which the pool reports as a crashed play.
            app_->scenes().LoadNow(o_.scene);
        } catch (const eng::SceneError& e) {
            error = std::string("scene \"") + o_.scene + "\": " + e.what();
            return false;
        }
        return true;
    }

    // Valid only after a successful open() and until close(), since it dereferences the owned app
    // without a test.
    eng::App& app() { return *app_; }
    void close() { app_.reset(); }

    // Simulates one play from a fresh app to its end. Each pass of the loop looks at the world at
    // time t, makes at most one tap, reads the outcome and only then advances one frame, so a tap
    // recorded at t acts in the frame that follows. The app is closed before returning; the result
    // holds nothing that points into it.
    PlayResult play(const Survey& s, const Play& p) {
        PlayResult r;
        std::string error;
        if (!open(s.level, error)) {
            r.outcome = "crashed";
            return r;
        }
        eng::Object* root = eng::FindObject(s.rootPath);
        // Characters leave the level's tree when they step off a lift: held by reference.
        characters_.clear();
        for (auto& path : s.characters)
            characters_.push_back(eng::FindObject(path));
        // Looked up before the first frame, while the level still has the shape in which the
        // survey saw it. An object that isn't found gives a null entry, whose tap is recorded but
        // presses nothing.
        std::vector<eng::Object*> targets;
        for (int i : p.order)
            targets.push_back(eng::FindObject(s.tappables[static_cast<size_t>(i)].path));
        size_t next = 0;
        double lastTap = 0;
        // The number of samples in a row that found the world still.
        int quiet = 0, frame = 0;
        // Positions from an earlier play belong to objects of a closed app and must not be
        // compared with the new ones.
        positions_.clear();
        gasLow_.clear();
        while (true) {
            double t = app_->time();
            // Scheduled calls and timed routines are consequences still to come: the world
            // counts as quiet only once they are done and nothing moved for a while after.
            bool waiting = app_->pendingInvokeCount() > 0 || app_->routineCount() > 0;
            // Between samples the count simply stays. If the last movement is seen at 1.0 s, the
            // samples at 1.1, 1.2 and 1.3 s raise it to 3, and the world counts as settled at 1.3
            // s.
            if (frame % kSampleFrames == 0) quiet = sample(root) && !waiting ? quiet + 1 : 0;
            // Also done on frames without a sample, so that a call pending for only a few frames
            // between two samples still restarts the count.
            if (waiting) quiet = 0;
            ++frame;
            double since = t - lastTap;
            // Settled needs both the minimum time and the quiet samples, or else the maximum time
            // alone. A world quiet from the start gets its first tap at 0.5 s, though three quiet
            // samples may be in earlier. The 1e-9 absorbs rounding in times made of 1/60 s steps,
            // which could otherwise shift a tap by a whole frame.
            bool settled = (since >= kMinSettle - 1e-9 && quiet >= kQuietSamples) ||
                           since >= kMaxSettle - 1e-9;
            // Once a win or a loss is declared nothing reacts any more: no further taps.
            if (r.declaredTime < 0 && (UIController::isLevelComplete || UIController::IsLevelFail))
                r.declaredTime = t;
            if (next < targets.size() && r.declaredTime < 0) {
                // With a delay of 1.5 and the first tap at 0.5 s, the second comes at 2.0 s
                // whether or not anything still moves.
                bool due = (p.delay > 0 && next > 0) ? since >= p.delay - 1e-9 : settled;
                if (due) {
                    if (eng::Object* obj = targets[next]) {
                        eng::Object* target = eng::UiSystem::PressTarget(obj);
                        // Press and release both happen before the next frame runs, so the game
                        // sees a tap and not a hold.
                        app_->PressObject(target);
                        app_->ReleasePointer();
                    }
                    // Recorded even when the target was null, so that tapTimes stays in step with
                    // the play's order.
                    r.tapTimes.push_back(t);
                    lastTap = t;
                    // The quiet before this tap says nothing about its consequences: the next tap
                    // needs three new quiet samples.
                    quiet = 0;
                    ++next;
                }
            } else if (next >= targets.size() && settled && r.settledAfterLast < 0) {
                // Set once, at the first settled moment after the last tap. RunCheck compares it
                // with declaredTime to decide whether a longer play could still have changed
                // anything.
                r.settledAfterLast = t;  // when one more tap would have been made
            }
            std::string outcome = eng::OutcomeProbe::Get();
            if (outcome != "none") {
                r.outcome = outcome;
                r.outcomeTime = t;
                break;
            }
            // The limit counts from the last tap and applies only once all taps are made. For a
            // play without taps it counts from time 0.
            if (next >= targets.size() && t - lastTap >= o_.limit - 1e-9) break;
            app_->RunFrame(kFrame);
        }
        r.endTime = app_->time();
        // Reads the live scene, so it has to come before close().
        inspectEnd(s, r);
        close();
        return r;
    }

private:
    // True when nothing that moves in the level moved more than a little since the last sample.
    bool sample(eng::Object* root) {
        // Without a level root there is nothing to watch, and the world counts as still.
        if (!root) return true;
        bool still = true;
        seen_.clear();
        // Characters that left the root's tree are collected separately below; the IsChildOf test
        // keeps those still inside it from being visited twice.
        collect(root, still);
        for (auto& c : characters_)
            if (eng::Object* o = c.get(); o && !o->transform().IsChildOf(&root->transform()))
                collect(o, still);
        // Drops what this sample did not meet. A new object may get the address of a destroyed one
        // and would be compared with its old position; an object that was switched off and on
        // again counts as new, and so as movement.
        for (auto it = positions_.begin(); it != positions_.end();)
            it = seen_.count(it->first) ? std::next(it) : positions_.erase(it);
        for (auto it = gasLow_.begin(); it != gasLow_.end();)
            it = seen_.count(it->first) ? std::next(it) : gasLow_.erase(it);
        return still;
    }

    // Tells which objects the quiet test follows: simulated dynamic 2D bodies, non-kinematic 3D
    // bodies, and the game's own movers, which may change their position from code without such a
    // body.
    static bool Moves(const eng::Object& o) {
        if (auto* b = o.GetComponent<eng::Rigidbody2D>())
            if (b->enabled() && b->simulated() && b->bodyType() == eng::RigidbodyType2D::Dynamic)
                return true;
        if (auto* b = o.GetComponent<eng::Rigidbody>())
            if (b->enabled() && !b->isKinematic()) return true;
        for (const char* kind : {"PlayerController", "EnemyController", "GirlCharController",
                                 "Slidelatch", "LiftController"})
            if (o.FindComponentByType(kind)) return true;
        return false;
    }

    // Visits the active part of the tree, clears `still` on movement and stores the new positions
    // for the next sample. It never sets `still` to true, so one moving object decides for the
    // whole level.
    void collect(eng::Object* o, bool& still) {
        if (!o->activeInHierarchy()) return;
        // A gas cloud is still on its way while its lowest puff keeps sinking or rising.
        if (o->FindComponentByType("GasPoison"))
            if (auto* ps = o->GetComponent<eng::ParticleSystem>(); ps && ps->particleCount() > 0) {
                // Starts above any real height, so the first puff replaces it.
                float low = 1e9f;
                for (int i = 0; i < ps->particleCount(); ++i)
                    low = std::min(low, ps->particles()[i].position.y);
                seen_.insert(ps);
                auto it = gasLow_.find(ps);
                // A cloud met for the first time has nothing to compare with and counts as moving.
                // After that a shift of 0.04 between two samples is quiet and one of 0.06 is not.
                if (it == gasLow_.end() || std::abs(it->second - low) > kQuietGas) still = false;
                gasLow_[ps] = low;
            }
        if (Moves(*o)) {
            eng::Vec3 p = o->transform().position();
            seen_.insert(o);
            auto it = positions_.find(o);
            if (it == positions_.end()) {
                // An object without an earlier position counts as moving, so the first sample of a
                // level with movers is never quiet.
                positions_[o] = p;
                still = false;
            } else {
                // Only x and y are compared; movement in depth does not keep the world from
                // settling.
                float dx = p.x - it->second.x, dy = p.y - it->second.y;
                if (dx * dx + dy * dy > kQuietDistance * kQuietDistance) still = false;
                // The comparison is with the previous sample and not with a fixed start, so
                // something creeping 0.005 units a sample counts as still however far it gets.
                it->second = p;
            }
        }
        for (eng::Transform* ch : o->transform().children())
            collect(&ch->object(), still);
    }

    // The enemies and the girl carry the flag per object; the hero's is a static of its class, so
    // there the component only shows that this object is the hero.
    static bool Died(const eng::Object& o) {
        if (auto* e = o.GetComponent<EnemyController>()) return e->Isdead;
        if (auto* g = o.GetComponent<GirlCharController>()) return g->Isdead;
        if (o.GetComponent<PlayerController>()) return PlayerController::Isdead;
        return false;
    }

    // Fills vanished and outside from the final state of the scene. Vanished is looked at only
    // when the play decided nothing, while bodies outside the bounds are listed whatever the
    // outcome.
    void inspectEnd(const Survey& s, PlayResult& r) {
        if (r.outcome == "none") {
            for (size_t k = 0; k < s.characters.size(); ++k) {
                const std::string& path = s.characters[k];
                // characters_ was filled in the order of s.characters, so one index serves both.
                eng::Object* o = characters_[k].get();
                if (o && Died(*o)) continue;  // killed by a hazard: that is no vanishing
                // Gone means destroyed, switched off, or more than the margin outside the level's
                // bounds.
                bool gone = !o || !o->activeInHierarchy();
                if (!gone) {
                    eng::Vec3 p = o->transform().position();
                    gone = !s.bounds.contains(p.x, p.y, kBoundsMargin);
                }
                if (gone) r.vanished.push_back(path);
            }
            for (auto& path : s.gemPiles) {
                eng::Object* pile = eng::FindObject(path);
                // A pile counts as vanished when not one of its direct children is both active and
                // within the bounds. A pile that can't be found any more has zero left and is
                // listed too.
                int left = 0;
                if (pile)
                    for (eng::Transform* ch : pile->transform().children()) {
                        eng::Object& g = ch->object();
                        eng::Vec3 p = g.transform().position();
                        if (g.activeInHierarchy() && s.bounds.contains(p.x, p.y, kBoundsMargin))
                            ++left;
                    }
                if (left == 0) r.vanished.push_back(path);
            }
        }
        // A set, so that the list comes out sorted and entries with the same path and the same
        // rounded place merge into one.
        std::set<std::string> outside;
        if (eng::Object* root = eng::FindObject(s.rootPath)) {
            findOutside(root, s.bounds, outside);
            for (auto& c : characters_)
                if (eng::Object* o = c.get(); o && !o->transform().IsChildOf(&root->transform()))
                    findOutside(o, s.bounds, outside);
        }
        r.outside.assign(outside.begin(), outside.end());
    }

    // Differs from Moves: kinematic bodies count here as well, because the question is where a
    // body ended and not whether it moves by itself. Objects without a body are passed over, but
    // their children are still searched.
    void findOutside(eng::Object* o, const Rect& bounds, std::set<std::string>& out) {
        if (!o->activeInHierarchy()) return;
        bool body = false;
        if (auto* b = o->GetComponent<eng::Rigidbody2D>())
            body = b->enabled() && b->simulated() && b->bodyType() != eng::RigidbodyType2D::Static;
        if (!body)
            if (auto* b = o->GetComponent<eng::Rigidbody>()) body = b->enabled();
        if (body) {
            eng::Vec3 p = o->transform().position();
            if (!bounds.contains(p.x, p.y, kBoundsMargin)) {
                // Copies of one template share a name: each name is reported once, with where
                // the first one ended.
                out.insert(o->path() + "@(" + Fixed(p.x, 1) + ", " + Fixed(p.y, 1) + ")");
            }
        }
        // Children are searched even when the parent lies outside, since each body is judged by
        // its own position.
        for (eng::Transform* ch : o->transform().children())
            findOutside(&ch->object(), bounds, out);
    }

    // Held by reference: the options must outlive the player.
    const CheckOptions& o_;
    std::string content_;
    std::unique_ptr<eng::App> app_;
    // Keyed by address. The keys are compared and never dereferenced, since an object may be gone
    // by the next sample.
    std::unordered_map<eng::Object*, eng::Vec3> positions_;
    std::unordered_map<const void*, float> gasLow_;  // lowest puff of each gas cloud
    // Holds both objects and particle systems met in the current sample, hence the untyped
    // pointers.
    std::set<const void*> seen_;
    // Parallel to Survey::characters. Each use tests get() for null, as a character may be
    // destroyed during the play.
    std::vector<eng::Ref<eng::Object>> characters_;
};

// ---- what a level holds ------------------------------------------------------------------

// The tap area: the union of the object's own colliders (3D and 2D), as seen from the camera.
bool TapArea(eng::Object& o, float& w, float& h, float& cx, float& cy) {
    // Starts inside out, so that the first point sets all four edges. If no collider adds a point,
    // minX stays greater than maxX, which is the test for "no area" below.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    auto add = [&](eng::Vec3 local) {
        eng::Vec3 p = o.transform().TransformPoint(local);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    };
    // Takes the four corners in the collider's middle plane and transforms each one, so a turned
    // object gets the upright rectangle around it: a 2 x 1 box turned by 45 degrees measures about
    // 2.12 x 2.12.
    auto box = [&](eng::Vec3 c, eng::Vec3 half) {
        for (int sx : {-1, 1})
            for (int sy : {-1, 1})
                add({c.x + sx * half.x, c.y + sy * half.y, c.z});
    };
    // Round shapes count as the square around them. A capsule's direction is 0 for x and 1 for y;
    // one that lies along z shows only its radius on both axes.
    for (auto& comp : o.components()) {
        if (auto* b = dynamic_cast<eng::BoxCollider*>(comp.get()))
            box(b->center, {b->size.x / 2, b->size.y / 2, 0});
        else if (auto* sp = dynamic_cast<eng::SphereCollider*>(comp.get()))
            box(sp->center, {sp->radius, sp->radius, 0});
        else if (auto* cap = dynamic_cast<eng::CapsuleCollider*>(comp.get()))
            box(cap->center, {cap->direction == 0 ? cap->height / 2 : cap->radius,
                              cap->direction == 1 ? cap->height / 2 : cap->radius, 0});
        else if (auto* b2 = dynamic_cast<eng::BoxCollider2D*>(comp.get()))
            box({b2->offset.x, b2->offset.y, 0}, {b2->size.x / 2, b2->size.y / 2, 0});
        else if (auto* c2 = dynamic_cast<eng::CircleCollider2D*>(comp.get()))
            box({c2->offset.x, c2->offset.y, 0}, {c2->radius, c2->radius, 0});
    }
    // The output arguments are left untouched here, so a tappable without a collider keeps its
    // zero size and centre.
    if (minX > maxX) return false;
    w = maxX - minX;
    h = maxY - minY;
    cx = (minX + maxX) / 2;
    cy = (minY + maxY) / 2;
    return true;
}

// Returns an empty string for things that can't be tapped. The first match wins if an object
// carries several of these components.
std::string TappableKind(const eng::Object& o) {
    if (o.FindComponentByType("Slidelatch")) return "pin";
    if (o.FindComponentByType("LiftController")) return "lift";
    if (o.FindComponentByType("RopeCutters")) return "cutter";
    return {};
}

// Goes through the tree parents first, without regard to whether an object is active. The order of
// the visit fixes the numbers by which plays refer to tappables, so it must be the same for the
// same level.
void Walk(eng::Object& o, Survey& s) {
    std::string kind = TappableKind(o);
    if (!kind.empty()) {
        Tappable t;
        t.path = o.path();
        t.name = o.name();
        t.kind = kind;
        TapArea(o, t.width, t.height, t.x, t.y);
        s.tappables.push_back(t);
    }
    if (o.FindComponentByType("PlayerController") || o.FindComponentByType("EnemyController") ||
        o.FindComponentByType("GirlCharController"))
        s.characters.push_back(o.path());
    if (o.FindComponentByType("GemController")) s.gemPiles.push_back(o.path());
    for (eng::Transform* ch : o.transform().children())
        Walk(ch->object(), s);
}

// Two digits with a leading zero: 4 gives "04" and 12 gives "12".
std::string LevelFileName(int level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d", level);
    return buf;
}

// The level file's own settings: its short name, its timing offsets and accepted warnings.
void ReadLevelFile(const std::string& content, Survey& s) {
    s.file = "levels/" + LevelFileName(s.level) + ".json";
    std::ifstream in(content + "/" + s.file);
    // A file that is missing or isn't a JSON object is no error: the survey goes on without
    // offsets and accepted warnings, and SurveyLevel uses the root object's name.
    if (!in) return;
    // The last argument turns exceptions off; a syntax error gives a discarded value instead.
    json j = json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return;
    if (j.contains("name") && j["name"].is_string()) s.name = j["name"].get<std::string>();
    if (s.name.empty() && j.contains("comment") && j["comment"].is_string()) {
        // "Level 4, lava: ..." or "Level 1: The first pin. ...": the words before the first
        // full stop or colon after the number.
        std::string c = j["comment"].get<std::string>();
        // In "Level 4, lava: ..." the comma is at 7 and the colon at 13, so five characters from 8
        // are taken, " lava", and the loop below strips the space. The second search begins after
        // the first hit; otherwise the colon in "Level 1: The first pin." would be found as its
        // own end.
        size_t a = c.find_first_of(":,");
        size_t b = c.find_first_of(".:", a == std::string::npos ? 0 : a + 1);
        if (a != std::string::npos)
            s.name = c.substr(a + 1, b == std::string::npos ? b : b - a - 1);
        while (!s.name.empty() && s.name.front() == ' ')
            s.name.erase(s.name.begin());
    }
    if (j.contains("check") && j["check"].is_object()) {
        const json& c = j["check"];
        if (c.contains("offsets") && c["offsets"].is_array())
            for (auto& v : c["offsets"])
                if (v.is_number() && v.get<double>() > 0) s.offsets.push_back(v.get<double>());
        if (c.contains("allow") && c["allow"].is_object())
            for (auto it = c["allow"].begin(); it != c["allow"].end(); ++it)
                s.allowed.insert(it.key());
    }
}

// Opens the level once in the calling process and fills the survey from it. On failure it returns
// false with a text in error. levelCount is set as soon as the scene has run a frame, even when
// the level number then proves to be out of range.
bool SurveyLevel(Player& player, const std::string& content, int level, int& levelCount, Survey& s,
                 std::string& error) {
    s.level = level;
    if (!player.open(level, error)) return false;
    player.app().RunFrame(kFrame);
    // With no handler the count is 0, so the range test below fails for any level and Obj is not
    // dereferenced.
    levelCount = Levelshandler::Obj ? Levelshandler::Obj->levelCount() : 0;
    if (level < 1 || level > levelCount) {
        error = "no level " + std::to_string(level) + " (the scene has " +
                std::to_string(levelCount) + ")";
        return false;
    }
    // Levels are numbered from 1, the list from 0.
    eng::Object* root = Levelshandler::Obj->Alllevels[static_cast<size_t>(level - 1)].get();
    if (!root) {
        error = "level " + std::to_string(level) + " has no object";
        return false;
    }
    s.rootPath = root->path();
    // The centre is given in the root's own space and is transformed into the world, where the
    // rectangle is compared with object positions.
    if (auto* lb = root->GetComponent<eng::LevelBounds>()) {
        eng::Vec3 c = root->transform().TransformPoint({lb->center.x, lb->center.y, 0});
        s.bounds = {c.x - lb->size.x / 2, c.y - lb->size.y / 2, c.x + lb->size.x / 2,
                    c.y + lb->size.y / 2};
    }
    Walk(*root, s);
    ReadLevelFile(content, s);
    if (s.name.empty()) s.name = root->name();
    // Leaves no app open in this process, so the workers forked afterwards start without one.
    player.close();
    return true;
}

// ---- the plays of a level ----------------------------------------------------------------

// Every order of every subset, shortest first; each timing offset adds the plays of two taps
// or more with that delay.
std::vector<Play> AllPlays(int count, const std::vector<double>& offsets) {
    // Three things to tap give 1 + 3 + 6 + 6 = 16 plays, and each offset adds the 12 that have two
    // taps or more. Plays with fewer than two taps have no gap between taps, so an offset would
    // only repeat them.
    std::vector<Play> plays;
    std::vector<int> order;
    std::vector<bool> used(static_cast<size_t>(count), false);
    std::vector<std::vector<int>> byLength[16];
    // Records the order as it stands, then tries each unused index as the next tap and takes it
    // back again. Since it records at each depth, shorter orders are kept too, beginning with the
    // empty one.
    std::function<void()> extend = [&] {
        byLength[order.size()].push_back(order);
        if (static_cast<int>(order.size()) == count) return;
        for (int i = 0; i < count; ++i) {
            if (used[static_cast<size_t>(i)]) continue;
            used[static_cast<size_t>(i)] = true;
            order.push_back(i);
            extend();
            order.pop_back();
            used[static_cast<size_t>(i)] = false;
        }
    };
    extend();
    // Length by length, so that a play's shorter start is listed before it. Shortest relies on
    // this when two plays tie.
    for (int len = 0; len <= count; ++len) {
        for (auto& o : byLength[len])
            plays.push_back({o, 0});
        if (len >= 2)
            for (double d : offsets)
                for (auto& o : byLength[len])
                    plays.push_back({o, d});
    }
    return plays;
}

// Runs plays in worker processes that share nothing: each play starts a fresh app.
class Pool {
public:
    // Starts no process yet: workers appear in run(), once it is known how many plays there are.
    Pool(Player& player, const Survey& s, int jobs) : player_(player), s_(s), jobs_(jobs) {}
    ~Pool() { stop(); }

    // Results of `indices` of `plays`; `progress` is called after every finished play.
    void run(const std::vector<Play>& plays, const std::vector<size_t>& indices,
             std::vector<PlayResult>& results, const std::function<void()>& progress) {
        // Must be set before a worker is forked. The worker gets its copy of the plays at the fork
        // and is later sent only an index, so each run() of one pool has to pass the same,
        // unchanged list.
        plays_ = &plays;
        size_t sent = 0, done = 0;
        // The pool grows to the need and does not shrink. The wave of the empty play starts one
        // worker, and a later wave adds more up to the limit.
        while (static_cast<int>(workers_.size()) < std::min<int>(jobs_, int(indices.size())))
            spawn();
        for (auto& w : workers_)
            if (w.busy < 0 && sent < indices.size()) send(w, indices[sent++]);
        std::vector<pollfd> fds;
        while (done < indices.size()) {
            fds.clear();
            for (auto& w : workers_)
                fds.push_back({w.out, POLLIN, 0});
            // Waits without a time limit. A failed poll, for example one interrupted by a signal,
            // is simply tried again.
            if (poll(fds.data(), fds.size(), -1) < 0) continue;
            for (size_t k = 0; k < workers_.size(); ++k) {
                if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                Worker& w = workers_[k];
                std::string line;
                // A worker has at most one play in hand and so owes at most one line. That is why
                // no complete line can be left in the buffer while poll waits for new data.
                bool ok = readLine(w, line);
                if (w.busy >= 0) {
                    PlayResult r;
                    if (ok) {
                        json j = json::parse(line, nullptr, false);
                        if (!j.is_discarded())
                            r = ResultFromJson(j);
                        else
                            r.outcome = "crashed";
                    } else {
                        // The worker closed its end before a full line arrived. The play it had in
                        // hand is reported as crashed and not tried again.
                        r.outcome = "crashed";
                    }
                    results[static_cast<size_t>(w.busy)] = r;
                    w.busy = -1;
                    ++done;
                    progress();
                }
                if (!ok) {
                    // Puts a new process in the same slot, so that the remaining plays keep their
                    // number of workers.
                    restart(w);
                }
                if (sent < indices.size()) send(w, indices[sent++]);
            }
        }
    }

    // Closing the input ends the worker's read loop; waiting before that would wait for good. The
    // wait also collects the exit status, so no finished process is left behind.
    void stop() {
        for (auto& w : workers_) {
            close(w.in);
            close(w.out);
            int status = 0;
            waitpid(w.pid, &status, 0);
        }
        workers_.clear();
    }

private:
    struct Worker {
        pid_t pid = -1;
        int in = -1, out = -1;  // play numbers go in, result lines come out
        // Index of the play the worker has in hand, or -1 when it is idle.
        long busy = -1;
        std::string buffer;
    };

    void spawn() {
        Worker w;
        start(w);
        workers_.push_back(std::move(w));
    }

    // The old process is waited for and its unfinished line thrown away, so that the new worker's
    // first result isn't appended to it.
    void restart(Worker& w) {
        close(w.in);
        close(w.out);
        int status = 0;
        waitpid(w.pid, &status, 0);
        w.buffer.clear();
        start(w);
    }

    // Makes two pipes and forks. The child goes into serve() and does not return from here; the
    // parent keeps the ends for writing play numbers and reading results.
    void start(Worker& w) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
            std::perror("latchworks check: pipe");
            std::exit(2);
        }
        // Text still buffered at the fork would be copied into the child and could be written
        // twice.
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("latchworks check: fork");
            std::exit(2);
        }
        if (pid == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            // The child also inherits the parent's ends of the other workers' pipes. If it kept
            // the write ends, those workers would not see the end of their input when the parent
            // closes it, and stop() would wait forever.
            for (auto& other : workers_) {
                ::close(other.in);
                ::close(other.out);
            }
            serve(toChild[0], fromChild[1]);
            // Leaves without running exit handlers and static destructors, which belong to the
            // parent's copy of the program.
            _exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        w.pid = pid;
        w.in = toChild[1];
        w.out = fromChild[0];
    }

    // The worker's loop: a play number a line in, a result line out.
    void serve(int in, int out) {
        FILE* fin = fdopen(in, "r");
        FILE* fout = fdopen(out, "w");
        // Whatever the game prints must not end up in the parent's standard output, which may
        // carry the JSON report.
        if (FILE* devnull = std::fopen("/dev/null", "w")) dup2(fileno(devnull), STDOUT_FILENO);
        char buf[64];
        while (std::fgets(buf, sizeof buf, fin)) {
            long i = std::strtol(buf, nullptr, 10);
            // An index outside the list ends the worker instead of reading past the plays.
            if (i < 0 || i >= long(plays_->size())) break;
            PlayResult r = player_.play(s_, (*plays_)[static_cast<size_t>(i)]);
            std::string line = ResultToJson(r).dump() + "\n";
            std::fputs(line.c_str(), fout);
            // The parent waits for this line before it sends the next number, so a line left in
            // the buffer would block both sides.
            std::fflush(fout);
        }
    }

    void send(Worker& w, size_t index) {
        std::string line = std::to_string(index) + "\n";
        // Marks the slot as taken; run() stores the next line or the end of this pipe as the
        // result of this play.
        w.busy = static_cast<long>(index);
        if (write(w.in, line.data(), line.size()) != ssize_t(line.size())) {
            // The worker is gone; its result reads as a crash.
        }
    }

    // Returns one line without its newline and keeps what follows for the next call. False means
    // end of file or a read error, in which case a partial line stays in the buffer.
    bool readLine(Worker& w, std::string& line) {
        while (true) {
            size_t nl = w.buffer.find('\n');
            if (nl != std::string::npos) {
                line = w.buffer.substr(0, nl);
                w.buffer.erase(0, nl + 1);
                return true;
            }
            char buf[4096];
            ssize_t n = read(w.out, buf, sizeof buf);
            if (n <= 0) return false;
            w.buffer.append(buf, static_cast<size_t>(n));
        }
    }

    Player& player_;
    const Survey& s_;
    int jobs_;
    const std::vector<Play>* plays_ = nullptr;
    std::vector<Worker> workers_;
};

// ---- judging the plays -------------------------------------------------------------------

struct Warning {
    std::string kind, text;
};

// Everything known about one level. plays and results run in parallel, and shortestWin and
// shortestLoss are indices into both, or -1 when there is no such play.
struct LevelReport {
    Survey survey;
    std::vector<Play> plays;
    std::vector<PlayResult> results;
    int won = 0, lost = 0, none = 0, crashed = 0, simulated = 0;
    long shortestWin = -1, shortestLoss = -1;
    std::vector<Warning> warnings, accepted;
    double seconds = 0;
    bool failed = false;  // unwinnable, unlosable or won by waiting
};

// Names the taps for people to read, such as "PinA, PinB (1.5 s apart)". It lists the planned
// taps, even if the play ended before the last one.
std::string SequenceText(const Survey& s, const Play& p) {
    if (p.order.empty()) return "no tap";
    std::string out;
    for (size_t k = 0; k < p.order.size(); ++k)
        out += (k ? ", " : "") + s.tappables[static_cast<size_t>(p.order[k])].name;
    if (p.delay > 0) out += " (" + Fixed(p.delay, 1) + " s apart)";
    return out;
}

// Fewest taps first, then the earliest outcome, then settled timing before offsets.
long Shortest(const LevelReport& r, const std::string& outcome) {
    long best = -1;
    for (size_t i = 0; i < r.plays.size(); ++i) {
        if (r.results[i].outcome != outcome) continue;
        if (best < 0) {
            best = long(i);
            continue;
        }
        const Play &a = r.plays[i], &b = r.plays[size_t(best)];
        const PlayResult &ra = r.results[i], &rb = r.results[size_t(best)];
        auto key = [](const Play& p, const PlayResult& res) {
            // Compared from left to right: taps actually made, then settled timing before an
            // offset, then the time of the outcome. A play of three taps that ended after one
            // counts as one tap here.
            return std::make_tuple(res.tapTimes.size(), p.delay > 0, res.outcomeTime);
        };
        // Strictly less, so the earlier play wins a tie. A longer play that copied its result from
        // a settled shorter one ties with it, and the shorter one stays.
        if (key(a, ra) < key(b, rb)) best = long(i);
    }
    return best;
}

// Order {2, 0} with a delay of 1.5 gives "1.500:2,0,". The comma after each index keeps {1, 2}
// apart from {12}.
std::string Key(const Play& p) {
    std::string k = Fixed(p.delay, 3) + ":";
    for (int i : p.order)
        k += std::to_string(i) + ",";
    return k;
}

// Expects a result for each play. Counts the outcomes, picks the shortest win and loss and
// collects the warnings; those whose kind the level file allows go to the accepted list and do not
// make the level fail.
void Judge(LevelReport& r) {
    const Survey& s = r.survey;
    auto warn = [&](const std::string& kind, const std::string& text) {
        (s.allowed.count(kind) ? r.accepted : r.warnings).push_back({kind, text});
    };
    std::map<std::string, size_t> byKey;
    for (size_t i = 0; i < r.plays.size(); ++i) {
        byKey[Key(r.plays[i])] = i;
        const std::string& o = r.results[i].outcome;
        (o == "won" ? r.won : o == "lost" ? r.lost : o == "none" ? r.none : r.crashed)++;
        if (r.results[i].run) ++r.simulated;
    }
    r.shortestWin = Shortest(r, "won");
    r.shortestLoss = Shortest(r, "lost");

    // Only the play without taps can match here, and there is one of it per level.
    for (size_t i = 0; i < r.plays.size(); ++i)
        if (r.plays[i].order.empty() && r.results[i].outcome == "won") {
            warn("won by waiting", "the level is won without a tap");
            r.failed = r.failed || !s.allowed.count("won by waiting");
        }
    if (r.won == 0) {
        warn("unwinnable", "no sequence of taps wins");
        r.failed = r.failed || !s.allowed.count("unwinnable");
    }
    if (r.lost == 0) {
        warn("unlosable", "no sequence of taps loses");
        r.failed = r.failed || !s.allowed.count("unlosable");
    }
    if (r.crashed > 0) warn("crashed", std::to_string(r.crashed) + " plays crashed");

    for (size_t t = 0; t < s.tappables.size(); ++t) {
        const Tappable& tp = s.tappables[t];
        // A first tap that always wins leaves no puzzle after it.
        bool any = false, allWin = true;
        for (size_t i = 0; i < r.plays.size(); ++i)
            if (!r.plays[i].order.empty() && r.plays[i].order[0] == int(t)) {
                any = true;
                allWin = allWin && r.results[i].outcome == "won";
            }
        if (any && allWin)
            warn("first tap always wins", tp.name + ": every play that starts with it wins");
        // A tap that changes nothing: every play with it ends as the same play without it.
        bool changes = false;
        for (size_t i = 0; i < r.plays.size() && !changes; ++i) {
            const Play& p = r.plays[i];
            auto at = std::find(p.order.begin(), p.order.end(), int(t));
            if (at == p.order.end()) continue;
            // Looks up the same play minus this tap. Only the outcomes are compared, so a tap that
            // merely makes the win come sooner or later still counts as dead.
            Play without = p;
            without.order.erase(without.order.begin() + (at - p.order.begin()));
            // Plays of fewer than two taps exist only with delay 0. Taking tap 2 out of {2, 0} at
            // 1.5 s therefore leads to the key "0.000:0,".
            if (without.order.size() < 2) without.delay = 0;
            auto it = byKey.find(Key(without));
            // One difference is enough to clear the tap. A missing counterpart also counts as a
            // difference, so no warning is given without something to compare.
            if (it == byKey.end() || r.results[it->second].outcome != r.results[i].outcome)
                changes = true;
        }
        if (!changes) warn("dead tap", tp.name + ": tapping it changes the outcome of no play");
        // The small tolerance lets an area built as exactly 0.8 pass although float arithmetic may
        // make it a touch less.
        if (std::min(tp.width, tp.height) < kMinTapSize - 1e-4f)
            warn("small tap area", tp.name + ": its tap area is " + Fixed(tp.width, 2) + " x " +
                                       Fixed(tp.height, 2) + ", under " + Fixed(kMinTapSize, 1) +
                                       " units");
        // With the default bounds the centre has to lie from -7 to 6.5 in y and from -4.5 to 4.5
        // in x.
        if (tp.y > s.bounds.maxY - kSafeTop || tp.y < s.bounds.minY + kSafeBottom ||
            tp.x < s.bounds.minX || tp.x > s.bounds.maxX)
            warn("outside the safe band", tp.name + ": its centre (" + Fixed(tp.x, 2) + ", " +
                                              Fixed(tp.y, 2) +
                                              ") is outside the band the overlay leaves free");
    }

    std::map<std::string, std::pair<int, size_t>> vanished, outside;  // count, first play
    std::map<std::string, std::string> where;                         // the first place out
    for (size_t i = 0; i < r.plays.size(); ++i) {
        for (auto& v : r.results[i].vanished)
            if (!vanished.count(v)) vanished[v] = {0, i};
        for (auto& v : r.results[i].vanished)
            vanished[v].first++;
        // Counts a play once per path. Two bodies that share a path leave two entries with
        // different places, which would otherwise count this play twice.
        std::set<std::string> paths;
        for (auto& v : r.results[i].outside) {
            std::string path = v.substr(0, v.find('@'));
            if (!outside.count(path)) {
                outside[path] = {0, i};
                where[path] = v.substr(v.find('@') + 1);
            }
            if (paths.insert(path).second) outside[path].first++;
        }
    }
    for (auto& [path, n] : vanished)
        warn("vanishes without an outcome",
             path + " is gone with no outcome in " + std::to_string(n.first) +
                 " plays (first: " + SequenceText(s, r.plays[n.second]) + ")");
    int listed = 0;
    for (auto& [path, n] : outside) {
        // Lists five paths and then sums up the rest: with seven paths outside there are five full
        // warnings and one that says 2 more.
        if (++listed > 5) {
            warn("ends outside the bounds",
                 std::to_string(outside.size() - 5) + " more objects end outside the bounds");
            break;
        }
        warn("ends outside the bounds", path + " ends outside the level's bounds, at " +
                                            where[path] + ", in " + std::to_string(n.first) +
                                            " plays (first: " + SequenceText(s, r.plays[n.second]) +
                                            ")");
    }
}

json PlayJson(const LevelReport& r, long i) {
    // A level without a win or a loss gets null in the report.
    if (i < 0) return nullptr;
    const Play& p = r.plays[size_t(i)];
    const PlayResult& res = r.results[size_t(i)];
    json taps = json::array();
    // Stops at the shorter list: a play decided early has fewer tap times than planned taps.
    for (size_t k = 0; k < p.order.size() && k < res.tapTimes.size(); ++k)
        taps.push_back({{"time", std::round(res.tapTimes[k] * 1e4) / 1e4},
                        {"tap", r.survey.tappables[size_t(p.order[k])].path}});
    return {{"sequence", SequenceText(r.survey, p)},
            {"taps", taps},
            {"delay", p.delay},
            {"outcome", res.outcome},
            {"outcomeTime", std::round(res.outcomeTime * 1e4) / 1e4}};
}

json LevelJson(const LevelReport& r) {
    const Survey& s = r.survey;
    json taps = json::array();
    for (auto& t : s.tappables)
        taps.push_back({{"path", t.path},
                        {"kind", t.kind},
                        {"size", {t.width, t.height}},
                        {"centre", {t.x, t.y}}});
    json warnings = json::array(), accepted = json::array();
    for (auto& w : r.warnings)
        warnings.push_back({{"kind", w.kind}, {"text", w.text}});
    for (auto& w : r.accepted)
        accepted.push_back({{"kind", w.kind}, {"text", w.text}});
    // Holds the copied plays too; their "simulated" is false and their times are those of the
    // shorter play.
    json every = json::array();
    for (size_t i = 0; i < r.plays.size(); ++i)
        every.push_back({{"sequence", SequenceText(s, r.plays[i])},
                         {"outcome", r.results[i].outcome},
                         {"outcomeTime", std::round(r.results[i].outcomeTime * 1e4) / 1e4},
                         {"tapTimes", r.results[i].tapTimes},
                         {"simulated", r.results[i].run}});
    return {{"level", s.level},
            {"name", s.name},
            {"file", s.file},
            {"tappables", taps},
            {"offsets", s.offsets},
            {"plays", r.plays.size()},
            {"simulated", r.simulated},
            {"won", r.won},
            {"lost", r.lost},
            {"none", r.none},
            {"crashed", r.crashed},
            {"shortestWin", PlayJson(r, r.shortestWin)},
            {"shortestLoss", PlayJson(r, r.shortestLoss)},
            {"warnings", warnings},
            {"accepted", accepted},
            {"failed", r.failed},
            {"seconds", std::round(r.seconds * 1000) / 1000},
            {"everyPlay", every}};
}

// Writes one part of a script: a comment line, then a line such as "0.500 tap PATH" for each tap
// that was made. The index must be that of a real play, not -1.
std::string ScriptOf(const LevelReport& r, long i, const char* what) {
    const Play& p = r.plays[size_t(i)];
    const PlayResult& res = r.results[size_t(i)];
    std::string out = "# " + std::string(what) + ": " + SequenceText(r.survey, p) + " (" +
                      res.outcome + " at " + Fixed(res.outcomeTime, 2) + " s)\n";
    for (size_t k = 0; k < p.order.size() && k < res.tapTimes.size(); ++k)
        out += ScriptTime(res.tapTimes[k]) + " tap " + r.survey.tappables[size_t(p.order[k])].path +
               "\n";
    return out;
}

bool WriteSolutions(const std::string& content, const LevelReport& r, const CheckOptions& o,
                    std::string& error) {
    // Both parts are needed, so nothing is written unless the level has a win as well as a loss.
    if (r.shortestWin < 0 || r.shortestLoss < 0) {
        error = "level " + std::to_string(r.survey.level) +
                " has no winning or no losing play to record";
        return false;
    }
    std::string nn = LevelFileName(r.survey.level);
    fs::path dir = fs::path(content) / "solutions";
    // The error code is there so that no exception is thrown. If the folder can't be made, the
    // file fails to open and the check after the writing reports it.
    std::error_code ec;
    fs::create_directories(dir, ec);
    fs::path file = dir / (nn + ".txt");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << "# Level " << r.survey.level << ", \"" << r.survey.name
        << "\": a winning and a losing play, recorded by `latchworks check --record` (seed "
        << o.seed << ").\n"
        << "# Replay one: latchworks run --no-save --scene InGame --level " << r.survey.level
        << " --script content/solutions/" << nn << ".txt#win --until outcome --seconds 60\n"
        << "[win]\n"
        << ScriptOf(r, r.shortestWin, "wins") << "[lose]\n"
        << ScriptOf(r, r.shortestLoss, "loses");
    // Closed before the test, because a full disk may show only when the buffered text is written
    // out.
    out.close();
    if (!out) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

// ---- the command ---------------------------------------------------------------------------

bool ParseCheckArgs(const std::vector<std::string>& args, CheckOptions& o, std::string& error,
                    bool& help) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves the loop past it, so that the value isn't
        // read as an argument of its own.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--help" || a == "-h") {
            // Parsing goes on after this, so a bad argument later on the line is still reported
            // instead of the help.
            help = true;
        } else if (a == "--content") {
            if (!value(o.contentDir)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--json") {
            if (!value(o.jsonFile)) return false;
        } else if (a == "--record") {
            o.record = true;
        } else if (a == "--quiet") {
            o.quiet = true;
        } else if (a == "--jobs" || a == "-j") {
            if (!value(v)) return false;
            // Zero is refused, as a job count of 0 stands for "not given" inside the options.
            if (!ParseInt(v, n) || n < 1 || n > 256) {
                error = a + " needs a number of processes from 1 to 256, got \"" + v + "\"";
                return false;
            }
            o.jobs = int(n);
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseInt(v, n) || n < 0) {
                error = "--seed needs a whole number, got \"" + v + "\"";
                return false;
            }
            o.seed = uint64_t(n);
        } else if (a == "--limit") {
            if (!value(v)) return false;
            char* end = nullptr;
            double t = std::strtod(v.c_str(), &end);
            // The test on `end` refuses trailing characters, as in "12s". The range is written as
            // a negated condition so that "nan" fails it too.
            if (v.empty() || *end || !(t > 0 && t <= 600)) {
                error = "--limit needs game seconds from 0 to 600, got \"" + v + "\"";
                return false;
            }
            o.limit = t;
        } else if (!a.empty() && a[0] != '-' && ParseInt(a, n)) {
            // The upper bound matches the two digits of the level file names. Whether the scene
            // has the level is tested later by SurveyLevel.
            if (n < 1 || n > 99) {
                error = "no level " + a;
                return false;
            }
            o.levels.push_back(int(n));
        } else {
            error = "check: unknown argument \"" + a + "\"";
            return false;
        }
    }
    return true;
}

void PrintLevel(std::ostream& out, const LevelReport& r) {
    const Survey& s = r.survey;
    out << "level " << s.level << " \"" << s.name << "\": " << r.plays.size() << " plays ("
        << r.simulated << " simulated), " << r.won << " won, " << r.lost << " lost, " << r.none
        << " decided nothing";
    if (r.crashed) out << ", " << r.crashed << " crashed";
    out << ", " << Fixed(r.seconds, 2) << " s\n";
    // Prints the shortest play of one kind, or "none" for the index -1.
    auto line = [&](const char* what, long i) {
        out << "  shortest " << what << ": ";
        if (i < 0) {
            out << "none\n";
            return;
        }
        const PlayResult& res = r.results[size_t(i)];
        out << SequenceText(s, r.plays[size_t(i)]) << " (" << res.outcome << " at "
            << Fixed(res.outcomeTime, 2) << " s)\n";
    };
    line("win", r.shortestWin);
    line("loss", r.shortestLoss);
    for (auto& w : r.warnings)
        out << "  warning: " << w.kind << ": " << w.text << "\n";
    for (auto& w : r.accepted)
        out << "  accepted by the level file: " << w.kind << ": " << w.text << "\n";
}

}  // namespace

std::string CheckHelpText() {
    return R"(latchworks check - prove levels by playing them

usage:
  latchworks check [LEVEL...] [options]

Plays every order of every subset of each level's tappable things (pins, lifts, rope cutters)
headless at full speed with drawing off, in parallel processes, each tap made when the world has
settled after the previous one (and, for levels whose file lists "check": {"offsets": [...]},
that many seconds after it). Each play runs to its outcome or to the time limit. Prints for each
level the plays, how many won, lost and decided nothing, the shortest winning and losing plays
and warnings; writes the same as JSON. All levels when none is named.

options:
  --content DIR   content folder (default: LATCHWORKS_CONTENT, else the source tree's)
  --scene NAME    gameplay scene (default InGame)
  --jobs N        worker processes (default: one a core)
  --json FILE     where the JSON report goes (default latchworks-check.json; - for standard
                  output)
  --record        write content/solutions/NN.txt: the shortest winning and losing plays as
                  runner scripts (parts [win] and [lose])
  --limit T       game seconds a play runs after its last tap (default 12)
  --seed N        seed of the random source (default 1, as `latchworks run`)
  --quiet         no progress line

Warnings: won by waiting, unwinnable, unlosable, first tap always wins, dead tap, small tap
area, outside the safe band, vanishes without an outcome, ends outside the bounds, crashed.
A level file may accept a warning kind with a reason: "check": {"allow": {"KIND": "why"}}.

Exit status: 0 when every level is winnable, losable and not won by waiting; 1 when one is not;
2 for a bad argument or content.
)";
}

// Returns the exit status: 2 when the work can't be carried out, 1 when a level failed or its
// solutions could not be written, and 0 otherwise.
int RunCheck(const std::vector<std::string>& args, const std::string& programPath) {
    CheckOptions o;
    std::string error;
    bool help = false;
    if (!ParseCheckArgs(args, o, error, help)) {
        std::cerr << "latchworks: " << error << "\n";
        return 2;
    }
    if (help) {
        std::cout << CheckHelpText();
        return 0;
    }
    std::string content = FindContentRoot(o.contentDir, programPath, error);
    if (content.empty()) {
        std::cerr << "latchworks: " << error << "\n";
        return 2;
    }
    // hardware_concurrency may return 0 when the number isn't known, hence the lower bound of 1.
    if (o.jobs == 0) o.jobs = std::max(1, int(std::thread::hardware_concurrency()));
    bool tty = isatty(STDERR_FILENO);
    bool jsonToStdout = o.jsonFile == "-";
    // With the JSON going to standard output, the readable text moves to standard error so that
    // the two don't mix.
    std::ostream& out = jsonToStdout ? std::cerr : std::cout;

    Player player(o, content);
    int levelCount = 0;
    if (o.levels.empty()) {
        Survey probe;
        // Surveys level 1 only to learn how many levels the scene has.
        if (!SurveyLevel(player, content, 1, levelCount, probe, error)) {
            std::cerr << "latchworks: " << error << "\n";
            return 2;
        }
        for (int i = 1; i <= levelCount; ++i)
            o.levels.push_back(i);
    }

    auto started = std::chrono::steady_clock::now();
    std::vector<LevelReport> reports;
    size_t totalPlays = 0, totalSimulated = 0;
    bool failed = false;
    int warnings = 0;
    for (int level : o.levels) {
        LevelReport r;
        // A level that can't be surveyed ends the whole run, without a report for the levels
        // already checked.
        if (!SurveyLevel(player, content, level, levelCount, r.survey, error)) {
            std::cerr << "latchworks: " << error << "\n";
            return 2;
        }
        // The number of plays grows faster than the factorial: eight things give 109601 plays
        // without offsets, and nine would give 986410.
        if (r.survey.tappables.size() > 8) {
            std::cerr << "latchworks: level " << level << " has " << r.survey.tappables.size()
                      << " tappable things; the checker plays at most 8\n";
            return 2;
        }
        auto levelStart = std::chrono::steady_clock::now();
        r.plays = AllPlays(int(r.survey.tappables.size()), r.survey.offsets);
        r.results.assign(r.plays.size(), {});
        std::map<std::string, size_t> byKey;
        for (size_t i = 0; i < r.plays.size(); ++i)
            byKey[Key(r.plays[i])] = i;

        size_t finished = 0;
        auto lastPrint = std::chrono::steady_clock::now();
        // Called for copied plays as well as simulated ones, so `finished` ends at the number of
        // plays, which lets the last line through whatever the time since the one before.
        auto progress = [&] {
            ++finished;
            auto now = std::chrono::steady_clock::now();
            if (o.quiet ||
                (!tty && now - lastPrint < std::chrono::seconds(5) && finished != r.plays.size()))
                return;
            if (tty && now - lastPrint < std::chrono::milliseconds(100) &&
                finished != r.plays.size())
                return;
            lastPrint = now;
            std::cerr << (tty ? "\r\033[K" : "") << "checking level " << level << " \""
                      << r.survey.name << "\": " << finished << "/" << r.plays.size() << " plays"
                      << (tty ? "" : "\n") << std::flush;
        };
        {
            // Workers carry the survey and the plays from the moment they are forked, so each
            // level needs a pool of its own. The block ends them before the level is judged.
            Pool pool(player, r.survey, o.jobs);
            // Shortest plays first: a longer play whose start already decided the level ends
            // the same way, and is not played again.
            size_t maxLen = r.survey.tappables.size();
            for (size_t len = 0; len <= maxLen; ++len) {
                // A wave holds the plays of one length that must really run. The next wave reads
                // the results of this one, which works because run() returns only when all of them
                // are in.
                std::vector<size_t> wave;
                for (size_t i = 0; i < r.plays.size(); ++i) {
                    const Play& p = r.plays[i];
                    if (p.order.size() != len) continue;
                    if (len > 0) {
                        // The same play without its last tap. With fewer than two taps left, its
                        // delay has to be 0 to match a key in the list.
                        Play prefix = p;
                        prefix.order.pop_back();
                        if (prefix.order.size() < 2) prefix.delay = 0;
                        const PlayResult& pr = r.results[byKey[Key(prefix)]];
                        // The same start, decided before this play's next tap would be made.
                        double nextTap =
                            p.delay > 0 && len >= 2
                                ? pr.tapTimes.back() + p.delay
                                : (pr.settledAfterLast < 0 ? 1e9 : pr.settledAfterLast);
                        // If the shorter play declared its win at 1.8 s and settled at 2.1 s, the
                        // extra tap due at 2.1 s would never be made, and the result is copied.
                        // Declared at 2.4 s, the tap at 2.1 s comes first and may change things,
                        // so the longer play runs.
                        bool decided = pr.declaredTime >= 0 && pr.declaredTime < nextTap - 1e-6;
                        // A shorter play that was itself a copy was already decided before its own
                        // last tap, so the longer one ends the same way. Without an outcome
                        // nothing is copied.
                        if (pr.outcome != "none" && (!pr.run || decided)) {
                            r.results[i] = pr;
                            // Marks the copy, so that it is left out of the simulated count and
                            // lets still longer plays copy it in turn.
                            r.results[i].run = false;
                            progress();
                            continue;
                        }
                    }
                    wave.push_back(i);
                }
                if (!wave.empty()) pool.run(r.plays, wave, r.results, progress);
            }
        }
        if (tty && !o.quiet) std::cerr << "\r\033[K" << std::flush;
        r.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - levelStart).count();
        Judge(r);
        PrintLevel(out, r);
        out << std::flush;
        // A level that can't be recorded makes the run fail, but the remaining levels are still
        // checked.
        if (o.record && !WriteSolutions(content, r, o, error)) {
            std::cerr << "latchworks: " << error << "\n";
            failed = true;
        }
        totalPlays += r.plays.size();
        totalSimulated += size_t(r.simulated);
        warnings += int(r.warnings.size());
        failed = failed || r.failed;
        reports.push_back(std::move(r));
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Only simulated plays enter the rate, since copied ones cost next to nothing.
    double rate = seconds > 0 ? double(totalSimulated) / seconds : 0;
    out << "checked " << reports.size() << " levels: " << totalPlays << " plays (" << totalSimulated
        << " simulated) in " << Fixed(seconds, 2) << " s on " << o.jobs << " processes, "
        << Fixed(rate, 1) << " plays a second; " << warnings
        << (warnings == 1 ? " warning" : " warnings") << "\n";

    json report;
    report["levels"] = json::array();
    for (auto& r : reports)
        report["levels"].push_back(LevelJson(r));
    report["plays"] = totalPlays;
    report["simulated"] = totalSimulated;
    report["seconds"] = std::round(seconds * 1000) / 1000;
    report["playsPerSecond"] = std::round(rate * 10) / 10;
    report["jobs"] = o.jobs;
    report["warnings"] = warnings;
    report["passed"] = !failed;
    std::string text = report.dump(2) + "\n";
    if (jsonToStdout) {
        std::cout << text << std::flush;
    } else if (!o.jsonFile.empty()) {
        std::ofstream f(o.jsonFile, std::ios::binary | std::ios::trunc);
        f << text;
        // Closing first brings out errors that appear only when the last of the text is written.
        f.close();
        if (!f) {
            std::cerr << "latchworks: cannot write the report to " << o.jsonFile << "\n";
            return 2;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace latchworks
