#include "game/state/LoadingPage.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENG_COMPONENT(LoadingPage)

void LoadingPage::Reflect(eng::TypeBuilder<LoadingPage>& t) {
    t.field("_ProgressBarSlider", &LoadingPage::_ProgressBarSlider)
        .field("_Loadingnumbertext", &LoadingPage::_Loadingnumbertext)
        .method("Open", &LoadingPage::Open)
        .method("Gotolevel", &LoadingPage::Gotolevel)
        .method("Close", &LoadingPage::Close);
}

void LoadingPage::Awake() {
    _instance = this;
    Gotolevel();
}

void LoadingPage::OnEnable() {
    Onlyonce = false;
    if (loadedSubscription_ == 0)
        loadedSubscription_ = eng::App::current().scenes().SubscribeLoaded(
            [life = lifetime(), this](eng::Scene& s, int mode) {
                if (life->alive) OnSceneLoaded(s, mode);
            });
}

// A page torn down with its scene stops listening too.
void LoadingPage::OnDisable() {
    stopListening();
}

void LoadingPage::stopListening() {
    if (loadedSubscription_ != 0 && eng::App::exists())
        eng::App::current().scenes().UnsubscribeLoaded(loadedSubscription_);
    loadedSubscription_ = 0;
}

void LoadingPage::Open() {
    object().SetActive(true);
    Levelname = "InGame";
    Gotolevel();
}

void LoadingPage::Gotolevel() {
    if (Onlyonce) return;
    Onlyonce = true;
    if (_ProgressBarSlider) _ProgressBarSlider->setFillAmount(0);
    // The first Open runs creation (which begins a load) before activation clears the guard;
    // a load still on its way is the one this page shows.
    if (_async && !_async->isDone()) return;
    StartRoutine(ieRequestToLoadNextScene());
}

eng::Routine LoadingPage::ieRequestToLoadNextScene() {
    if (Levelname.get().empty()) co_return;
    _async = eng::App::current().scenes().LoadSceneAsync(Levelname);
    auto op = _async;
    // The awaited condition is a named local: GCC 12 destroys some temporaries of a co_await
    // expression twice when a waiting routine is stopped.
    eng::WaitUntil loaded([op] { return op->isDone(); });
    co_await loaded;
}

void LoadingPage::Close() {
    if (!alive()) return;
    object().SetActive(false);
    stopListening();
}

void LoadingPage::OnSceneLoaded(eng::Scene&, int) {
    Close();
}

int LoadingPage::LabelNumber(float progress) {
    float fill = std::clamp(progress + 0.1f, 0.0f, 1.0f);
    return static_cast<int>(fill * 100.0f);
}

void LoadingPage::Update() {
    if (!_async) return;
    float fill = std::clamp(_async->progress() + 0.1f, 0.0f, 1.0f);
    if (_ProgressBarSlider) {
        _ProgressBarSlider->setFillAmount(fill);
        fill = _ProgressBarSlider->fillAmount();
    }
    if (_Loadingnumbertext)
        _Loadingnumbertext->setText("Loading " + std::to_string(static_cast<int>(fill * 100.0f)) +
                                    " %");
}
