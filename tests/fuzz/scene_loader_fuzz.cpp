// libFuzzer target: any bytes as a scene file. Loading either succeeds or throws SceneError;
// a loaded scene then runs a few frames (physics, particles, animation) so that values which
// pass the loader are exercised where they are used. Anything else (a crash, a sanitizer
// finding, a hang past libFuzzer's timeout) is a fault. Includes resolve against content/.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::unique_ptr<eng::App> app = [] {
        eng::AppOptions o;
        o.contentRoot = std::string(LATCHWORKS_SOURCE_DIR) + "/content";
        o.echoLog = false;
        return std::make_unique<eng::App>(std::move(o));
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        app->scenes().LoadFromText(text, "fuzz.json", "Fuzz");
        for (int i = 0; i < 3; ++i)
            app->RunFrame(1.0f / 60.0f);
    } catch (const eng::SceneError&) {
    }
    app->scenes().LoadFromText("{\"objects\": []}", "empty.json", "Empty");
    eng::Log::Clear();
    return 0;
}
