#pragma once
// Hints of the first levels: element n of `AllHelps` is the hint of level n + 1, its children
// the steps. Levels beyond the last hint, and levels whose element is empty (null), have none.
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Static.h"

class HelpController : public eng::Component {
public:
    std::vector<eng::Ref<eng::Object>> AllHelps;
    static inline eng::StaticRef<HelpController> instance;

    // 0 hides every hint; another value shows only that step of the current level's hint.
    void HidelAllHelp(int index);

    void Awake() override;
    void Start() override;

    static void Reflect(eng::TypeBuilder<HelpController>& t);
};
