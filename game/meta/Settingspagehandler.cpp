#include "game/meta/Settingspagehandler.h"

ENG_COMPONENT(Settingspagehandler)

void Settingspagehandler::Reflect(eng::TypeBuilder<Settingspagehandler>&) {}

bool Settingspagehandler::GetMusic() {
    return eng::Prefs::GetString(Musicstatus, "") == "On";
}

bool Settingspagehandler::GetSound() {
    return eng::Prefs::GetString(Soundstatus, "") == "On";
}

bool Settingspagehandler::GetVibration() {
    return eng::Prefs::GetString(Vibratestatus, "") == "On";
}
