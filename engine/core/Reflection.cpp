/*
 * Turns parsed JSON values into typed component fields and answers lookups in the tables of fields
 * and methods. A loader finds a type by name, and each field's load function then goes through the
 * matching FieldTraits, which checks the kind of the value, converts it and throws FieldError with
 * the offending text when it does not fit. References are handed to the RefResolver as tokens.
 * Types queue themselves at start-up and their tables are built on the first lookup, so lookups go
 * through TypeRegistry::Find and not straight to the map.
 */
#include "engine/core/Reflection.h"

#include <climits>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/ContentData.h"
#include "engine/core/Object.h"

namespace eng {

using json = nlohmann::json;
// The cast is unchecked and nothing is owned: the pointer must come from a json value that
// outlives each DataValue made from it.
static const json& J(const void* p) {
    return *static_cast<const json*>(p);
}

bool DataValue::isNull() const {
    return J(j_).is_null();
}
bool DataValue::isBool() const {
    return J(j_).is_boolean();
}
bool DataValue::isNumber() const {
    return J(j_).is_number();
}
// Judges how the number was written: 3 passes, while 3.0 is stored as floating point and does not.
bool DataValue::isInteger() const {
    return J(j_).is_number_integer();
}
bool DataValue::isString() const {
    return J(j_).is_string();
}
bool DataValue::isArray() const {
    return J(j_).is_array();
}
bool DataValue::isObject() const {
    return J(j_).is_object();
}
// The as... readers throw the JSON library's own exception on a wrong kind, not FieldError, so the
// loaders test the kind first.
bool DataValue::asBool() const {
    return J(j_).get<bool>();
}
double DataValue::asNumber() const {
    return J(j_).get<double>();
}
long long DataValue::asInteger() const {
    return J(j_).get<long long>();
}
std::string DataValue::asString() const {
    return J(j_).get<std::string>();
}
// Counts elements only for arrays and objects; a string gives 1 and null gives 0.
size_t DataValue::size() const {
    return J(j_).size();
}
DataValue DataValue::at(size_t i) const {
    return DataValue(&J(j_).at(i));
}
bool DataValue::has(const std::string& key) const {
    return J(j_).is_object() && J(j_).contains(key);
}
// Throws the library's exception when the key is absent; ask has() first for an optional key.
DataValue DataValue::get(const std::string& key) const {
    return DataValue(&J(j_).at(key));
}
std::vector<std::string> DataValue::keys() const {
    std::vector<std::string> out;
    if (J(j_).is_object())
        for (auto it = J(j_).begin(); it != J(j_).end(); ++it)
            out.push_back(it.key());
    return out;
}
std::string DataValue::dump() const {
    // Escaping to ASCII means the cut below cannot split a multi-byte character, and the replace
    // handler keeps invalid UTF-8 from throwing while an error message is being built. Longer text
    // becomes 57 characters plus three dots, 60 in all.
    std::string s = J(j_).dump(-1, ' ', true, json::error_handler_t::replace);
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

void FieldTraits<Ref<Object>>::load(Ref<Object>& out, const DataValue& v, RefResolver& r) {
    out = LoadObjectRef(v, r);
}
void FieldTraits<Ref<Object>>::copy(Ref<Object>& dst, const Ref<Object>& src, const RefRemap& m) {
    // A target inside the copied template is swapped for its copy, one outside it stays shared,
    // and a destroyed one becomes null.
    dst = src.get() ? m.apply(src.get()) : nullptr;
}

// A function-local static exists from its first use, so enum declarers running during static
// initialisation in other files can add to it.
std::vector<EnumInfo>& RegisteredEnums() {
    static std::vector<EnumInfo> all;
    return all;
}

// Position gives the member's number: "Idle, Run" yields Idle as 0 and Run as 1. Blanks are
// dropped, and a trailing comma adds no empty name.
std::vector<std::string> SplitEnumNames(const char* list) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = list; *p; ++p) {
        if (*p == ',') {
            out.push_back(cur);
            cur.clear();
        } else if (*p != ' ' && *p != '\t' && *p != '\n') {
            cur += *p;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

static std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void CheckRange(double value, const FieldRange& range) {
    // Both ends are allowed. NaN fails both comparisons and so is refused.
    if (value >= range.min && value <= range.max) return;
    throw FieldError(Number(value) + " is out of range (" + Number(range.min) + " to " +
                     Number(range.max) + ")");
}
void CheckRange(const Vec2& value, const FieldRange& range) {
    CheckRange(value.x, range);
    CheckRange(value.y, range);
}
void CheckRange(const Vec3& value, const FieldRange& range) {
    CheckRange(value.x, range);
    CheckRange(value.y, range);
    CheckRange(value.z, range);
}

static float ReadFloat(const DataValue& v) {
    if (!v.isNumber()) throw FieldError("expected a number, got " + v.dump());
    float out = 0;
    if (!ToDataFloat(v.asNumber(), out))
        throw FieldError(Number(v.asNumber()) + " is out of range (-" + Number(kMaxDataNumber) +
                         " to " + Number(kMaxDataNumber) + ")");
    return out;
}

// May leave `out` partly written when a later element throws; callers pass a local array, so the
// field itself keeps its old value.
static void ReadFloats(const DataValue& v, float* out, size_t n, const char* what) {
    if (!v.isArray() || v.size() != n)
        throw FieldError(std::string("expected ") + what + " as an array of " + std::to_string(n) +
                         " numbers, got " + v.dump());
    for (size_t i = 0; i < n; ++i)
        out[i] = ReadFloat(v.at(i));
}

void FieldTraits<bool>::load(bool& out, const DataValue& v, RefResolver&) {
    if (!v.isBool()) throw FieldError("expected true or false, got " + v.dump());
    out = v.asBool();
}
void FieldTraits<int>::load(int& out, const DataValue& v, RefResolver&) {
    if (!v.isInteger()) throw FieldError("expected an integer, got " + v.dump());
    // Read as a double first: an integer beyond 64 bits must not wrap around.
    double d = v.asNumber();
    // A double holds every int exactly, so these bounds are exact. 18446744073709551615 arrives
    // here as about 1.8e19 and is refused, whereas asInteger would turn it into -1.
    if (d < INT_MIN || d > INT_MAX)
        throw FieldError(v.dump() + " is out of range (" + std::to_string(INT_MIN) + " to " +
                         std::to_string(INT_MAX) + ")");
    out = static_cast<int>(v.asInteger());
}
void FieldTraits<float>::load(float& out, const DataValue& v, RefResolver&) {
    out = ReadFloat(v);
}
void FieldTraits<std::string>::load(std::string& out, const DataValue& v, RefResolver&) {
    if (!v.isString()) throw FieldError("expected a string, got " + v.dump());
    out = v.asString();
}
void FieldTraits<Vec2>::load(Vec2& out, const DataValue& v, RefResolver&) {
    float f[2];
    ReadFloats(v, f, 2, "a 2-vector");
    out = {f[0], f[1]};
}
void FieldTraits<Vec3>::load(Vec3& out, const DataValue& v, RefResolver&) {
    float f[3];
    ReadFloats(v, f, 3, "a 3-vector");
    out = {f[0], f[1], f[2]};
}
void FieldTraits<Color>::load(Color& out, const DataValue& v, RefResolver&) {
    if (v.isString()) {
        // "#rrggbb" or "#rrggbbaa"
        std::string s = v.asString();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            // The digit check above guarantees stoi valid input. "#ff8000" gives 255/255 = 1,
            // 128/255 = about 0.502 and 0, with alpha 1.
            auto hex = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.0f; };
            out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            return;
        }
        throw FieldError("expected a colour as [r, g, b, a] or \"#rrggbb\", got " + v.dump());
    }
    if (!v.isArray() || (v.size() != 3 && v.size() != 4))
        throw FieldError("expected a colour as [r, g, b, a] or \"#rrggbb\", got " + v.dump());
    out = {ReadFloat(v.at(0)), ReadFloat(v.at(1)), ReadFloat(v.at(2)),
           v.size() == 4 ? ReadFloat(v.at(3)) : 1.0f};
}
void FieldTraits<Quat>::load(Quat& out, const DataValue& v, RefResolver&) {
    float f[3];
    ReadFloats(v, f, 3, "Euler angles in degrees");
    out = Quat::Euler(f[0], f[1], f[2]);
}

Object* LoadObjectRef(const DataValue& v, RefResolver& r) {
    if (v.isNull()) return nullptr;
    // The emptiness test must precede the look at the first character. The token is passed on with
    // its '#'.
    if (!v.isString() || v.asString().empty() || v.asString()[0] != '#')
        throw FieldError("expected a reference \"#id\" or null, got " + v.dump());
    return r.resolveObject(v.asString());
}

Component* LoadComponentRef(const DataValue& v, RefResolver& r,
                            const std::function<bool(Component*)>& accept, const char*) {
    if (v.isNull()) return nullptr;
    if (!v.isString() || v.asString().empty() || v.asString()[0] != '#')
        throw FieldError("expected a reference \"#id\" or \"#id/Type\" or null, got " + v.dump());
    return r.resolveComponent(v.asString(), accept);
}

// ---- registry ----
std::vector<std::function<void()>>& TypeRegistry::pending() {
    static std::vector<std::function<void()>> p;
    return p;
}
std::map<std::string, std::unique_ptr<TypeInfo>>& TypeRegistry::types() {
    static std::map<std::string, std::unique_ptr<TypeInfo>> t;
    return t;
}
const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto& p = pending();
    while (!p.empty()) {
        auto fns = std::move(p);
        // A moved-from vector has no promised content, so it is emptied explicitly. With the batch
        // set aside, a builder that calls Find does not run it again, and anything registered
        // meanwhile is picked up by the next pass.
        p.clear();
        for (auto& f : fns)
            f();
    }
    // An empty name serves callers that only want the pending tables built.
    if (name.empty()) return nullptr;
    auto it = types().find(name);
    return it == types().end() ? nullptr : it->second.get();
}
std::vector<std::string> TypeRegistry::Names() {
    Find("");
    std::vector<std::string> out;
    for (auto& [k, v] : types())
        out.push_back(k);
    return out;
}

// Looked up by name at each call, so a base may be registered after its derived class. An
// unregistered base ends the chain as null.
const TypeInfo* TypeInfo::base() const {
    return baseName.empty() ? nullptr : TypeRegistry::Find(baseName);
}
// Searches the class itself before its bases, so a derived field hides an inherited one of the
// same name.
const FieldInfo* TypeInfo::findField(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}
const MethodInfo* TypeInfo::findMethod(const std::string& n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}
bool TypeInfo::isA(const std::string& typeName) const {
    for (const TypeInfo* t = this; t; t = t->base())
        if (t->name == typeName) return true;
    return false;
}
void TypeInfo::forEachField(const std::function<void(const FieldInfo&)>& f) const {
    // Recursing first puts the root class's fields at the front. A name declared in both base and
    // derived class is visited twice, unlike in findField.
    if (const TypeInfo* b = base()) b->forEachField(f);
    for (auto& fi : fields)
        f(fi);
}

}  // namespace eng
