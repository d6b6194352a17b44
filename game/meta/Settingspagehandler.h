#pragma once
// The settings page: music, sound and vibration switches stored as texts ("On" means muted, or
// for vibration, on), the rate button and the way back to the level. The class-level readers
// are what everyone else uses to honour the switches.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Static.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

class Settingspagehandler : public eng::Component {
public:
    static inline eng::StaticRef<Settingspagehandler> _instance;
    static inline const std::string Musicstatus = "Musicstatus";
    static inline const std::string Soundstatus = "Soundstatus";
    static inline const std::string Vibratestatus = "Vibratestatus";
    eng::Ref<eng::Object> Musiconbutton;
    eng::Ref<eng::Object> Musicoffbutton;
    eng::Ref<eng::Object> Soundonbutton;
    eng::Ref<eng::Object> Soundoffbutton;
    eng::Ref<eng::Button> RateBtn;
    eng::Ref<eng::Text> RateText;

    static Settingspagehandler* Instance() { return _instance.get(); }

    // True when the stored text is exactly "On".
    static bool GetMusic();
    static bool GetSound();
    static bool GetVibration();

    void CheckMusicstatus();
    void CheckSoundstatus();
    void CheckVibratestatus();

    void MusicOnbuttonfunc();
    void MusicOffbuttonfunc();
    void SoundOnbuttonfunc();
    void SoundOffbuttonfunc();
    void VibrateOnbuttonfunc();
    void VibrateOffbuttonfunc();
    void Privacybuttonfunc();
    void Ratebuttonfunc();
    void Backbuttonfunc();

    void Open();
    void Close();

    void Awake() override;
    void OnEnable() override;

    static void Reflect(eng::TypeBuilder<Settingspagehandler>& t);

private:
    // Set while Open activates the page, so that its creation (which runs inside that
    // activation the first time) does not hide it again.
    bool opening_ = false;
};
