// Clips made by code, by name: the table the game fills at start-up.
#include "engine/audio/Synth.h"

#include <utility>

namespace eng::synth {

namespace {

// Pairs each clip name with its maker by index across two parallel vectors, which must grow
// together; looking a clip up scans the names and runs the maker anew on every call, so no samples
// are kept here.
struct Table {
    std::vector<std::string> names;
    std::vector<std::function<std::vector<float>()>> makers;
};

Table& Clips() {
    // Built on the first call, so a registration made during static initialisation still finds it
    // ready.
    static Table table;
    return table;
}

}  // namespace

void Register(const std::string& name, std::function<std::vector<float>()> make) {
    Table& t = Clips();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) {
            t.makers[i] = std::move(make);
            return;
        }
    t.names.push_back(name);
    t.makers.push_back(std::move(make));
}

const std::vector<std::string>& ClipNames() {
    return Clips().names;
}

std::vector<float> Make(const std::string& name) {
    const Table& t = Clips();
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i] == name) return t.makers[i]();
    return {};
}

}  // namespace eng::synth
