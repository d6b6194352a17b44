#pragma once
// Small interface scenes for the toolkit's tests: a canvas with elements written in a few lines.
#include <string>

#include "engine/core/App.h"
#include "engine/ui/Ui.h"

namespace uitest {

// A RectTransform component entry at `pos` (pivot offset from the parent's centre) of `size`.
inline std::string RectJson(float x, float y, float w, float h) {
    return "{\"type\":\"RectTransform\",\"anchoredPosition\":[" + std::to_string(x) + "," +
           std::to_string(y) + "],\"sizeDelta\":[" + std::to_string(w) + "," + std::to_string(h) +
           "]}";
}

// A scene whose only root is an overlay canvas holding `children` (JSON object entries).
inline std::string CanvasScene(const std::string& children, const std::string& extraRoots = "") {
    return R"({"objects":[)" + (extraRoots.empty() ? "" : extraRoots + ",") +
           R"({"id":"canvas","name":"Canvas","components":[{"type":"RectTransform"},{"type":"Canvas"}],
              "children":[)" +
           children + "]}]}";
}

// Canvas units (origin bottom-left, y up) to window pixels of the running app's camera.
inline eng::Vec2 Screen(float x, float y) {
    return eng::App::current().camera().ReferenceToScreen(eng::Canvas::CanvasToReference({x, y}));
}

}  // namespace uitest
