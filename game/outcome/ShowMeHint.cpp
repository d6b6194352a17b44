/*
 * Points a hand at the first object to tap after a lost level is restarted. The request crosses
 * the restart as a level number in PendingLevel: ShowMe stores it before retrying, and Start takes
 * it up when that level begins. FirstWinningTap then supplies an object path from the solution
 * file, and show marks that object. From then on Update polls tapped each frame and hides the mark
 * once it reports true.
 */
#include "game/outcome/ShowMeHint.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/render/Look.h"
#include "engine/ui/RectTransform.h"
#include "game/outcome/HelpController.h"
#include "game/outcome/LevelFailPage.h"
#include "game/outcome/UIController.h"
#include "game/puzzle/Slidelatch.h"
#include "game/state/Levelshandler.h"

ENG_COMPONENT(ShowMeHint)

void ShowMeHint::Reflect(eng::TypeBuilder<ShowMeHint>& t) {
    t.field("Mark", &ShowMeHint::Mark)
        .field("ShowMeBtn", &ShowMeHint::ShowMeBtn)
        .method("ShowMe", &ShowMeHint::ShowMe)
        .method("OfferOnFailPage", &ShowMeHint::OfferOnFailPage);
}

void ShowMeHint::Awake() {
    instance = this;
    if (Mark) Mark->SetActive(false);
}

void ShowMeHint::Start() {
    int level = Levelshandler::LevelNo;
    // A request for another level stays pending. A matching one is cleared before the lookup, so a
    // failed lookup is not tried again at the next restart.
    if (PendingLevel != level) return;
    PendingLevel = 0;
    std::string path = FirstWinningTap(level);
    if (path.empty()) return;
    if (eng::Object* target = eng::FindObject(path); target && target->activeInHierarchy())
        show(*target);
    else
        eng::Log::Warning("Show me: no tappable \"" + path + "\" in level " +
                          std::to_string(level));
}

void ShowMeHint::Update() {
    if (target_ && tapped()) hide();
}

// The null and inactive test comes first because the later checks dereference the target.
bool ShowMeHint::tapped() const {
    eng::Object* t = target_.get();
    if (!t || !t->activeInHierarchy()) return true;
    if (UIController::isLevelComplete || UIController::IsLevelFail) return true;
    if (auto* pin = t->GetComponent<Slidelatch>(); pin && pin->isLastMove) return true;
    // Lifts move and cutters drop their weight: anything that moved was tapped.
    eng::Vec3 p = t->transform().position();
    float dx = p.x - targetStart_.x, dy = p.y - targetStart_.y;
    // Squared distances avoid a root: a shift of 0.06 gives 0.0036, above the limit of 0.0025, and
    // counts as a tap.
    return dx * dx + dy * dy > 0.05f * 0.05f;
}

void ShowMeHint::show(eng::Object& target) {
    target_ = &target;
    // Stored even when there is no Mark, since tapped measures movement from here.
    targetStart_ = target.transform().position();
    if (!Mark) return;
    // The hand points at a pin's handle, at the end it is pulled towards; elsewhere the middle.
    eng::Vec3 at = targetStart_;
    if (auto* look = target.GetComponent<eng::Look>(); look && look->kind.name() == "pin") {
        // The handle ring's centre lies one and a quarter thicknesses in from the pulled end.
        eng::Vec3 s = target.transform().lossyScale();
        float len = std::max(look->size.x * s.x, look->size.y * s.y);
        float thick = std::min(look->size.x * s.x, look->size.y * s.y);
        // A pin 4 long and 0.4 thick gives 2 - 0.5 = 1.5 from its centre.
        float reach = len / 2 - thick * 1.25f;
        switch (look->direction) {
            case eng::LookDirection::left:
                at.x -= reach;
                break;
            case eng::LookDirection::right:
                at.x += reach;
                break;
            case eng::LookDirection::up:
                at.y += reach;
                break;
            case eng::LookDirection::down:
                at.y -= reach;
                break;
        }
    }
    if (auto* rt = Mark->GetComponent<eng::RectTransform>()) rt->setAnchoredPosition({at.x, at.y});
    Mark->SetActive(true);
    eng::Log::Info("Show me: " + target.name());
}

void ShowMeHint::hide() {
    target_ = nullptr;
    if (Mark) Mark->SetActive(false);
}

void ShowMeHint::OfferOnFailPage() {
    if (!ShowMeBtn) return;
    int level = Levelshandler::LevelNo;
    // A level's hint is written when its entry is set; levels between hinted ones have none.
    const auto* help = HelpController::instance.get();
    // Level 3 reads element 2; the range checks must precede the indexing.
    bool written = help && level >= 1 && level <= static_cast<int>(help->AllHelps.size()) &&
                   help->AllHelps[static_cast<size_t>(level - 1)];
    ShowMeBtn->SetActive(!written && !FirstWinningTap(level).empty());
}

void ShowMeHint::ShowMe() {
    // Must be set before the retry, because the restarted level's Start reads it.
    PendingLevel = Levelshandler::LevelNo;
    if (LevelFailPage::instance) LevelFailPage::instance->RetryLevel();
}

std::string ShowMeHint::FirstWinningTap(int level) {
    char name[32];
    // Level 7 reads "/solutions/07.txt". A file that cannot be opened yields no lines, so the
    // result is empty.
    std::snprintf(name, sizeof name, "/solutions/%02d.txt", level);
    std::ifstream in(eng::App::current().contentRoot() + name);
    std::string line;
    bool inWin = false;
    while (std::getline(in, line)) {
        // With a trailing carriage return, "[win]" would fail the exact comparison below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inWin = line == "[win]";
            continue;
        }
        if (!inWin || line.empty() || line.front() == '#') continue;
        std::istringstream words(line);
        std::string time, verb, path;
        // "1.5 tap Level/Pin" returns "Level/Pin"; a path ends at the first whitespace.
        if (words >> time >> verb >> path && verb == "tap") return path;
    }
    return {};
}
