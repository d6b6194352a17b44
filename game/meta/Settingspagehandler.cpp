/*
 * Stores the music, sound and vibration switches as texts in the preferences and keeps the page's
 * buttons in step with them. Each button method writes its text first and then calls the matching
 * check, which reads the preference back, so the stored text is the single source of truth. The
 * same checks run on creation and whenever the page is enabled. Closing the page also lifts the
 * game's pause.
 */
#include "game/meta/Settingspagehandler.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/meta/SoundManager.h"
#include "game/outcome/UIController.h"
#include "game/services/AdManager.h"

ENG_COMPONENT(Settingspagehandler)

void Settingspagehandler::Reflect(eng::TypeBuilder<Settingspagehandler>& t) {
    t.field("Musiconbutton", &Settingspagehandler::Musiconbutton)
        .field("Musicoffbutton", &Settingspagehandler::Musicoffbutton)
        .field("Soundonbutton", &Settingspagehandler::Soundonbutton)
        .field("Soundoffbutton", &Settingspagehandler::Soundoffbutton)
        .field("RateBtn", &Settingspagehandler::RateBtn)
        .field("RateText", &Settingspagehandler::RateText)
        .method("CheckMusicstatus", &Settingspagehandler::CheckMusicstatus)
        .method("CheckSoundstatus", &Settingspagehandler::CheckSoundstatus)
        .method("CheckVibratestatus", &Settingspagehandler::CheckVibratestatus)
        .method("MusicOnbuttonfunc", &Settingspagehandler::MusicOnbuttonfunc)
        .method("MusicOffbuttonfunc", &Settingspagehandler::MusicOffbuttonfunc)
        .method("SoundOnbuttonfunc", &Settingspagehandler::SoundOnbuttonfunc)
        .method("SoundOffbuttonfunc", &Settingspagehandler::SoundOffbuttonfunc)
        .method("VibrateOnbuttonfunc", &Settingspagehandler::VibrateOnbuttonfunc)
        .method("VibrateOffbuttonfunc", &Settingspagehandler::VibrateOffbuttonfunc)
        .method("Privacybuttonfunc", &Settingspagehandler::Privacybuttonfunc)
        .method("Ratebuttonfunc", &Settingspagehandler::Ratebuttonfunc)
        .method("Backbuttonfunc", &Settingspagehandler::Backbuttonfunc)
        .method("Open", &Settingspagehandler::Open)
        .method("Close", &Settingspagehandler::Close);
}

// True means muted. A player who never touched the switch has no stored text, so the empty default
// gives false and music plays.
bool Settingspagehandler::GetMusic() {
    return eng::Prefs::GetString(Musicstatus, "") == "On";
}

bool Settingspagehandler::GetSound() {
    return eng::Prefs::GetString(Soundstatus, "") == "On";
}

// Here true means switched on, the reverse of the two mute switches, so vibration is off until
// chosen.
bool Settingspagehandler::GetVibration() {
    return eng::Prefs::GetString(Vibratestatus, "") == "On";
}

void Settingspagehandler::Awake() {
    _instance = this;
    CheckMusicstatus();
    CheckSoundstatus();
    CheckVibratestatus();
    if (!opening_) object().SetActive(false);
}

void Settingspagehandler::OnEnable() {
    CheckMusicstatus();
    CheckSoundstatus();
    CheckVibratestatus();
}

static void ShowOneOf(const eng::Ref<eng::Object>& whenOn, const eng::Ref<eng::Object>& whenOff,
                      bool on) {
    // Both are hidden first so that two buttons never show together, whatever the scene left
    // active. Either may be missing.
    if (whenOn) whenOn->SetActive(false);
    if (whenOff) whenOff->SetActive(false);
    if (on) {
        if (whenOn) whenOn->SetActive(true);
    } else if (whenOff) {
        whenOff->SetActive(true);
    }
}

void Settingspagehandler::CheckMusicstatus() {
    // "On" means muted: the button that turns music back on is the one shown.
    ShowOneOf(Musicoffbutton, Musiconbutton, GetMusic());
    // More than a display refresh: the music is requested again on each check, which is how a
    // changed switch starts or stops it at once.
    if (SoundManager::Obj) SoundManager::Obj->PlayBgSound(SoundManager::Obj->InGame, true);
}

void Settingspagehandler::CheckSoundstatus() {
    // Only swaps the buttons; an effect already playing is not touched here.
    ShowOneOf(Soundoffbutton, Soundonbutton, GetSound());
}

void Settingspagehandler::CheckVibratestatus() {
    // Nothing to show: the setting is stored and read through GetVibration, and nothing in the
    // game vibrates the device.
}

// Mutes the music, since "On" is the muted state. The text must be stored before the check, which
// reads it back.
void Settingspagehandler::MusicOnbuttonfunc() {
    eng::Prefs::SetString(Musicstatus, "On");
    CheckMusicstatus();
}

void Settingspagehandler::MusicOffbuttonfunc() {
    eng::Prefs::SetString(Musicstatus, "Off");
    CheckMusicstatus();
}

void Settingspagehandler::SoundOnbuttonfunc() {
    eng::Prefs::SetString(Soundstatus, "On");
    CheckSoundstatus();
}

void Settingspagehandler::SoundOffbuttonfunc() {
    eng::Prefs::SetString(Soundstatus, "Off");
    CheckSoundstatus();
}

void Settingspagehandler::VibrateOnbuttonfunc() {
    eng::Prefs::SetString(Vibratestatus, "On");
    CheckVibratestatus();
}

void Settingspagehandler::VibrateOffbuttonfunc() {
    eng::Prefs::SetString(Vibratestatus, "Off");
    CheckVibratestatus();
}

void Settingspagehandler::Privacybuttonfunc() {}

void Settingspagehandler::Ratebuttonfunc() {
    if (auto* ads = AdManager::Instance()) ads->RateUS();
}

void Settingspagehandler::Backbuttonfunc() {
    Close();
}

void Settingspagehandler::Open() {
    // Must be raised before SetActive, because the first activation runs Awake inside that call,
    // and lowered right after it.
    opening_ = true;
    object().SetActive(true);
    opening_ = false;
}

void Settingspagehandler::Close() {
    object().SetActive(false);
    // The hero neither walks nor answers contacts while this flag is set. Open does not set it, so
    // pausing is left to whoever opens the page.
    UIController::IsGamePause = false;
}
