#include "engine/ui/OutcomeProbe.h"

#include "engine/core/Static.h"

namespace eng {

namespace {
// A function-local static, built on first use, so it works whatever order static initialisers run
// in.
Static<std::function<std::string()>>& Probe() {
    static Static<std::function<std::string()>> probe;
    return probe;
}
// Registers the reset at program start, before any app starts.
[[maybe_unused]] const bool kProbeRegistered = (Probe(), true);
}  // namespace

void OutcomeProbe::Set(std::function<std::string()> probe) {
    Probe() = std::move(probe);
}
void OutcomeProbe::Clear() {
    Probe() = std::function<std::string()>{};
}

std::string OutcomeProbe::Get() {
    auto& p = Probe().get();
    if (!p) return "none";
    std::string s = p();
    return s == "won" || s == "lost" ? s : "none";
}

}  // namespace eng
