// Small components for the example scene (content/scenes/Example.json), which the program starts
// when no game scene is listed in content/build.json.
#include <string>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/ui/OutcomeProbe.h"
#include "engine/ui/Text.h"

namespace latchworks {

// Writes its message to the log when called (a button wired to it in data).
class ExampleLog : public eng::Component {
public:
    std::string message = "Example: called";
    eng::Ref<eng::Text> label;  // optional: shows how often it was called
    int count = 0;

    static void Reflect(eng::TypeBuilder<ExampleLog>& t) {
        t.field("message", &ExampleLog::message)
            .field("label", &ExampleLog::label)
            .method("Write", &ExampleLog::Write)
            .method("Say", &ExampleLog::Say);
    }
    void Write() {
        ++count;
        eng::Log::Info(message);
        if (label) label->text = "Taps: " + std::to_string(count);
    }
    void Say(std::string text) { eng::Log::Info(text); }
};
ENG_COMPONENT(ExampleLog)

// Ends the example "level": opens a page and answers the outcome probe.
class ExampleOutcome : public eng::Component {
public:
    eng::Ref<eng::Object> wonPage;
    eng::Ref<eng::Object> lostPage;

    static void Reflect(eng::TypeBuilder<ExampleOutcome>& t) {
        t.field("wonPage", &ExampleOutcome::wonPage)
            .field("lostPage", &ExampleOutcome::lostPage)
            .method("Win", &ExampleOutcome::Win)
            .method("Lose", &ExampleOutcome::Lose);
    }
    void Awake() override {
        eng::Ref<ExampleOutcome> self(this);
        eng::OutcomeProbe::Set([self]() -> std::string { return self ? self->state_ : "none"; });
    }
    void Win() { end("won", wonPage.get()); }
    void Lose() { end("lost", lostPage.get()); }

private:
    void end(const std::string& state, eng::Object* page) {
        if (state_ != "none") return;
        state_ = state;
        eng::Log::Info("Example: level " + state);
        if (page) page->SetActive(true);
    }
    std::string state_ = "none";
};
ENG_COMPONENT(ExampleOutcome)

}  // namespace latchworks
