/*
 * Keeps one process-wide list of look kinds, in which a LookKind is just a position. Registering
 * appends an entry and returns its index, Find turns a name back into that index, and Info turns
 * the index into the entry. Loading a field goes through Find, so a kind must be registered before
 * data names it.
 */
#include "engine/render/LookKinds.h"

#include <stdexcept>

namespace eng {

namespace {

struct KindTable {
    // Slot 0 must stay "none": a default LookKind has index 0 and Info falls back to it.
    std::vector<LookKindInfo> kinds{LookKindInfo{"none", 27}};
    void (*backdrop)(Painter&, Renderer&, float) = nullptr;
};

KindTable& Table() {
    // Built on first use, so static initialisers in other source files can register in any order.
    static KindTable table;
    return table;
}

}  // namespace

const LookKindInfo& LookKind::info() const {
    return LookKinds::Info(*this);
}

const std::string& LookKind::name() const {
    return info().name;
}

LookKind LookKinds::Register(LookKindInfo info) {
    auto& kinds = Table().kinds;
    for (const auto& k : kinds)
        if (k.name == info.name)
            throw std::logic_error("look kind \"" + info.name + "\" registered twice");
    // Appending may move the entries, so a reference from Info must not be kept across a later
    // Register.
    kinds.push_back(std::move(info));
    return LookKind{static_cast<int>(kinds.size()) - 1};
}

bool LookKinds::Find(const std::string& name, LookKind& out) {
    const auto& kinds = Table().kinds;
    for (size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].name == name) {
            out = LookKind{static_cast<int>(i)};
            return true;
        }
    return false;
}

const LookKindInfo& LookKinds::Info(LookKind kind) {
    const auto& kinds = Table().kinds;
    // A negative index wraps to a huge size_t, so one comparison rejects both ends: -1 yields slot
    // 0.
    size_t i = static_cast<size_t>(kind.index);
    return i < kinds.size() ? kinds[i] : kinds[0];
}

std::vector<std::string> LookKinds::Names() {
    std::vector<std::string> names;
    for (const auto& k : Table().kinds)
        names.push_back(k.name);
    return names;
}

void LookKinds::SetBackdrop(void (*draw)(Painter&, Renderer&, float)) {
    Table().backdrop = draw;
}

void (*LookKinds::Backdrop())(Painter&, Renderer&, float) {
    return Table().backdrop;
}

void FieldTraits<LookKind>::load(LookKind& out, const DataValue& v, RefResolver&) {
    if (!v.isString()) throw FieldError("expected a look kind name, got " + v.dump());
    if (LookKinds::Find(v.asString(), out)) return;
    std::string known;
    for (const auto& n : LookKinds::Names())
        known += (known.empty() ? "" : ", ") + n;
    throw FieldError("unknown look kind \"" + v.asString() + "\" (known: " + known + ")");
}

}  // namespace eng
