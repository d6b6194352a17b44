#pragma once
// Per-class tables of fields (for scene files and template copies) and of methods callable by
// name (for scheduled calls and scene bindings).
//
//   void Slidelatch::Reflect(eng::TypeBuilder<Slidelatch>& t) {
//       t.field("DisableTime", &Slidelatch::DisableTime)
//        .field("CurrentMoveType", &Slidelatch::CurrentMoveType)   // enum declared with ENG_ENUM
//        .method("Disablepins", &Slidelatch::Disablepins);
//   }
//   ENG_COMPONENT(Slidelatch)   // in the .cpp, at namespace scope
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Enum.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Component;
class Object;
class Transform;
struct TypeInfo;
template <class T>
constexpr uint8_t HooksOf();
template <class T>
constexpr uint16_t ContactHooksOf();

// Read-only view of one value of a data file (JSON underneath; the game never sees JSON).
class DataValue {
public:
    explicit DataValue(const void* json) : j_(json) {}
    bool isNull() const;
    bool isBool() const;
    bool isNumber() const;
    bool isInteger() const;
    bool isString() const;
    bool isArray() const;
    bool isObject() const;
    bool asBool() const;
    double asNumber() const;
    long long asInteger() const;
    std::string asString() const;
    size_t size() const;
    DataValue at(size_t i) const;
    bool has(const std::string& key) const;
    DataValue get(const std::string& key) const;
    std::vector<std::string> keys() const;
    std::string dump() const;
    const void* raw() const { return j_; }

private:
    const void* j_;
};

// A field value could not be read; the scene loader adds the file and object path.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Resolves "#id" / "#id/Type" references while a scene file is read.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    virtual Object* resolveObject(const std::string& token) = 0;
    // The component named by the token, or the first component on the named object that `accept`
    // takes when the token names only an object.
    virtual Component* resolveComponent(const std::string& token,
                                        const std::function<bool(Component*)>& accept) = 0;
    // Runs `then` once every field of the file being read is in (work that each field would
    // otherwise repeat); a resolver that reads no more fields runs it at once.
    virtual void afterFields(std::function<void()> then) { then(); }
};

// Maps originals to copies while a template is copied.
class RefRemap {
public:
    std::unordered_map<const Referenceable*, Referenceable*> map;
    template <class T>
    T* apply(T* p) const {
        auto it = map.find(static_cast<const Referenceable*>(p));
        return it == map.end() ? p : static_cast<T*>(it->second);
    }
};

// ---- enumerations by member name ----
// Enums are declared with their names by ENG_ENUM_CLASS / ENG_MEMBER_ENUM (Enum.h).
std::vector<std::string> SplitEnumNames(const char* list);

template <class E>
concept DeclaredEnum = requires {
    EngEnumNames(static_cast<const E*>(nullptr));
};

// Every enum whose names were asked for, for checks that look at all of them.
struct EnumInfo {
    std::string typeName;
    const std::vector<std::string>* names;
    // The member's number after a round trip through its name, or -1 when the name is unknown.
    int (*roundTrip)(int value);
};
std::vector<EnumInfo>& RegisteredEnums();

template <class E>
struct EnumNames {
    static const std::vector<std::string>& names();
};
template <class E>
const std::string& EnumName(E value) {
    static const std::string empty;
    auto& n = EnumNames<E>::names();
    auto i = static_cast<size_t>(value);
    return i < n.size() ? n[i] : empty;
}
template <class E>
bool EnumFromName(const std::string& name, E& out) {
    auto& n = EnumNames<E>::names();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}
template <class E>
const std::vector<std::string>& EnumNames<E>::names() {
    static_assert(DeclaredEnum<E>, "declare the enum with ENG_ENUM_CLASS or ENG_MEMBER_ENUM");
    static const std::vector<std::string>& n = []() -> const std::vector<std::string>& {
        static const std::vector<std::string> split =
            SplitEnumNames(EngEnumNames(static_cast<const E*>(nullptr)));
        RegisteredEnums().push_back({typeid(E).name(), &split, [](int v) {
                                         E e{};
                                         const std::string& name = EnumName(static_cast<E>(v));
                                         return EnumFromName(name, e) ? static_cast<int>(e) : -1;
                                     }});
        return split;
    }();
    return n;
}
// Makes an enum's names known at start-up (for the check of all enums); in one .cpp per enum.
template <class E>
struct EnumDeclarer {
    EnumDeclarer() { EnumNames<E>::names(); }
};
#define ENG_ENUM(EnumType) \
    static const ::eng::EnumDeclarer<EnumType> ENG_CONCAT(eng_enum_, __LINE__){};
#define ENG_CONCAT_(a, b) a##b
#define ENG_CONCAT(a, b) ENG_CONCAT_(a, b)

// ---- ranges: the numbers a field may hold in data, declared with the field ----
//   t.field("drag", &Rigidbody2D::drag, eng::AtLeast(0))
//    .field("maxParticles", &ParticleSystem::maxParticles, eng::Between(0, 10000))
// Without a range a number field takes any finite number within ±1e6 (an integer field any int).
struct FieldRange {
    double min = 0;
    double max = 0;
    bool given = false;
};
constexpr FieldRange Between(double min, double max) {
    return {min, max, true};
}
constexpr FieldRange AtLeast(double min) {
    return {min, 1e6, true};
}
constexpr FieldRange AtMost(double max) {
    return {-2147483648.0, max, true};
}
// Throw FieldError naming the value and the range when a number is outside it.
void CheckRange(double value, const FieldRange& range);
inline void CheckRange(int value, const FieldRange& range) {
    CheckRange(static_cast<double>(value), range);
}
inline void CheckRange(float value, const FieldRange& range) {
    CheckRange(static_cast<double>(value), range);
}
void CheckRange(const Vec2& value, const FieldRange& range);
void CheckRange(const Vec3& value, const FieldRange& range);
template <class T>
void CheckRange(const T&, const FieldRange&) {}  // holds no number of its own
template <class T>
void CheckRange(const std::vector<T>& values, const FieldRange& range);

// ---- field traits: how each supported type is read from data and copied ----
template <class T, class = void>
struct FieldTraits;  // undefined for unsupported types

#define ENG_SIMPLE_TRAITS(T)                                                   \
    template <>                                                                \
    struct FieldTraits<T> {                                                    \
        static void load(T& out, const DataValue& v, RefResolver&);            \
        static void copy(T& dst, const T& src, const RefRemap&) { dst = src; } \
    };
ENG_SIMPLE_TRAITS(bool)
ENG_SIMPLE_TRAITS(int)
ENG_SIMPLE_TRAITS(float)
ENG_SIMPLE_TRAITS(std::string)
ENG_SIMPLE_TRAITS(Vec2)
ENG_SIMPLE_TRAITS(Vec3)
ENG_SIMPLE_TRAITS(Color)
ENG_SIMPLE_TRAITS(Quat)  // Euler degrees [x, y, z] in data
#undef ENG_SIMPLE_TRAITS

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void load(E& out, const DataValue& v, RefResolver&) {
        if (v.isString()) {
            if (!EnumFromName(v.asString(), out)) {
                std::string known;
                for (auto& n : EnumNames<E>::names())
                    known += (known.empty() ? "" : ", ") + n;
                throw FieldError("enum member \"" + v.asString() +
                                 "\" does not exist (known: " + known + ")");
            }
        } else if (v.isInteger()) {
            double i = v.asNumber();
            if (i < 0 || i >= static_cast<double>(EnumNames<E>::names().size()))
                throw FieldError("enum number " + v.dump() + " does not exist (0 to " +
                                 std::to_string(EnumNames<E>::names().size()) + " excluded)");
            out = static_cast<E>(v.asInteger());
        } else {
            throw FieldError("expected an enum member name, got " + v.dump());
        }
    }
    static void copy(E& dst, const E& src, const RefRemap&) { dst = src; }
};

Object* LoadObjectRef(const DataValue& v, RefResolver& r);

// Defined where Object is complete (Reflection.cpp), so that this header stands on its own.
template <>
struct FieldTraits<Ref<Object>> {
    static void load(Ref<Object>& out, const DataValue& v, RefResolver& r);
    static void copy(Ref<Object>& dst, const Ref<Object>& src, const RefRemap& m);
};

Component* LoadComponentRef(const DataValue& v, RefResolver& r,
                            const std::function<bool(Component*)>& accept, const char* typeName);

template <class C>
struct FieldTraits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void load(Ref<C>& out, const DataValue& v, RefResolver& r) {
        Component* c = LoadComponentRef(
            v, r, [](Component* c) { return dynamic_cast<C*>(c) != nullptr; }, typeid(C).name());
        out = c ? dynamic_cast<C*>(c) : nullptr;
    }
    static void copy(Ref<C>& dst, const Ref<C>& src, const RefRemap& m) {
        dst = src.get() ? m.apply(src.get()) : nullptr;
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static void load(std::vector<T>& out, const DataValue& v, RefResolver& r) {
        if (!v.isArray()) throw FieldError("expected an array, got " + v.dump());
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            try {
                FieldTraits<T>::load(out[i], v.at(i), r);
            } catch (const FieldError& e) {
                throw FieldError("[" + std::to_string(i) + "]: " + e.what());
            }
        }
    }
    static void copy(std::vector<T>& dst, const std::vector<T>& src, const RefRemap& m) {
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i)
            FieldTraits<T>::copy(dst[i], src[i], m);
    }
};

template <class T>
void CheckRange(const std::vector<T>& values, const FieldRange& range) {
    for (size_t i = 0; i < values.size(); ++i) {
        try {
            CheckRange(values[i], range);
        } catch (const FieldError& e) {
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

// ---- tables ----
struct FieldInfo {
    std::string name;
    std::function<void(Component&, const DataValue&, RefResolver&)> load;
    std::function<void(Component& dst, const Component& src, const RefRemap&)> copy;
};

// Argument of a method called from data (button bindings): none, or one bool/int/float/string,
// or an object of the scene (a chest button passes its own chest).
struct MethodArg {
    enum class Kind { None, Bool, Int, Float, String, Object } kind = Kind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Object* object = nullptr;
};

struct MethodInfo {
    std::string name;
    MethodArg::Kind argKind = MethodArg::Kind::None;
    std::function<void(Component&, const MethodArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::string baseName;  // registered base class whose fields and methods are inherited
    std::function<std::unique_ptr<Component>()> create;
    uint8_t hooks = 0;                // HookBits of the class
    uint16_t contactHooks = 0;        // ContactHookBits of the class
    std::vector<FieldInfo> fields;    // own fields only; see findField
    std::vector<MethodInfo> methods;  // own methods only; see findMethod
    const FieldInfo* findField(const std::string& n) const;
    const MethodInfo* findMethod(const std::string& n) const;
    const TypeInfo* base() const;
    bool isA(const std::string& typeName) const;
    // All fields including inherited ones, base first.
    void forEachField(const std::function<void(const FieldInfo&)>& f) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& base(const char* baseName) {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseName = baseName;
        return *this;
    }

    template <class F>
    TypeBuilder& field(const char* name, F T::*member, FieldRange range = {}) {
        FieldInfo fi;
        fi.name = name;
        fi.load = [member, range](Component& c, const DataValue& v, RefResolver& r) {
            F& value = static_cast<T&>(c).*member;
            FieldTraits<F>::load(value, v, r);
            if (range.given) CheckRange(value, range);
        };
        fi.copy = [member](Component& dst, const Component& src, const RefRemap& m) {
            FieldTraits<F>::copy(static_cast<T&>(dst).*member, static_cast<const T&>(src).*member,
                                 m);
        };
        info_.fields.push_back(std::move(fi));
        return *this;
    }

    TypeBuilder& method(const char* name, void (T::*fn)()) {
        info_.methods.push_back({name, MethodArg::Kind::None, [fn](Component& c, const MethodArg&) {
                                     (static_cast<T&>(c).*fn)();
                                 }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(int)) {
        info_.methods.push_back(
            {name, MethodArg::Kind::Int,
             [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.i); }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(bool)) {
        info_.methods.push_back(
            {name, MethodArg::Kind::Bool,
             [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.b); }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(float)) {
        info_.methods.push_back(
            {name, MethodArg::Kind::Float,
             [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.f); }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(std::string)) {
        info_.methods.push_back(
            {name, MethodArg::Kind::String,
             [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.s); }});
        return *this;
    }
    TypeBuilder& method(const char* name, void (T::*fn)(Object*)) {
        info_.methods.push_back(
            {name, MethodArg::Kind::Object,
             [fn](Component& c, const MethodArg& a) { (static_cast<T&>(c).*fn)(a.object); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    template <class T>
    static bool Register(const char* name) {
        pending().push_back([name] {
            auto info = std::make_unique<TypeInfo>();
            info->name = name;
            info->create = [] { return std::unique_ptr<Component>(new T()); };
            info->hooks = HooksOf<T>();
            info->contactHooks = ContactHooksOf<T>();
            TypeBuilder<T> b(*info);
            T::Reflect(b);
            TypeInfo* raw = info.get();
            types()[name] = std::move(info);
            slot<T>() = raw;
        });
        return true;
    }
    static const TypeInfo* Find(const std::string& name);
    template <class T>
    static const TypeInfo* Of() {
        Find("");  // builds pending tables
        return slot<T>();
    }
    static std::vector<std::string> Names();

private:
    template <class T>
    static const TypeInfo*& slot() {
        static const TypeInfo* p = nullptr;
        return p;
    }
    static std::vector<std::function<void()>>& pending();
    static std::map<std::string, std::unique_ptr<TypeInfo>>& types();
};

// Registers a component class (with a static Reflect(TypeBuilder<T>&)) under its own name.
#define ENG_COMPONENT(T) \
    static const bool ENG_CONCAT(eng_registered_, __LINE__) = ::eng::TypeRegistry::Register<T>(#T);

}  // namespace eng
