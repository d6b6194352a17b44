#pragma once
// The page the player sees on top: Escape and Android's Back close it through its own Close.
#include "engine/core/App.h"

namespace eng {

// The topmost open page: of the active interface elements drawn last (highest canvas first,
// then later in drawing order), the first whose component has a reflected `Close()` taking no
// argument. Null when no page is open.
Component* TopOpenPage(App& app);

// Calls the top page's Close. False when no page is open.
bool CloseTopPage(App& app);

}  // namespace eng
