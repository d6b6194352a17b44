#pragma once
// The settings switches as stored texts: "On" means muted (or, for vibration, on). The page
// itself comes later; for now the class holds the switch readers everyone else uses.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"

class Settingspagehandler : public eng::Component {
public:
    static inline const std::string Musicstatus = "Musicstatus";
    static inline const std::string Soundstatus = "Soundstatus";
    static inline const std::string Vibratestatus = "Vibratestatus";

    // True when the stored text is exactly "On".
    static bool GetMusic();
    static bool GetSound();
    static bool GetVibration();

    static void Reflect(eng::TypeBuilder<Settingspagehandler>& t);
};
