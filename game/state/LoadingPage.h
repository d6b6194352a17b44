#pragma once
// Full-screen page shown while "InGame" loads again: a bar and a "Loading N %" label.
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

class LoadingPage : public eng::Component {
public:
    static inline eng::StaticRef<LoadingPage> _instance;
    static LoadingPage* Instance() { return _instance.get(); }
    static inline eng::Static<std::string> Levelname{std::string("InGame")};

    std::shared_ptr<eng::AsyncOperation> _async;
    eng::Ref<eng::Image> _ProgressBarSlider;
    eng::Ref<eng::Text> _Loadingnumbertext;

    void Open();
    // Begins a load unless one has begun since the page was last activated.
    void Gotolevel();
    void Close();
    void OnSceneLoaded(eng::Scene& scene, int mode);
    eng::Routine ieRequestToLoadNextScene();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // "Loading N %" for a load progress (0..1): the bar shows progress + 0.1, clamped to 1, and
    // the label its truncated percentage.
    static int LabelNumber(float progress);

    static void Reflect(eng::TypeBuilder<LoadingPage>& t);

private:
    void stopListening();
    bool Onlyonce = false;
    int loadedSubscription_ = 0;
};
