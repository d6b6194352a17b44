/*
 * Turns calls described in data into bound targets, methods and arguments, and runs them on
 * demand. Loading resolves the target, checks the method against the target's reflection table and
 * converts the argument to the kind that method takes, throwing FieldError on a mismatch. Invoke
 * then works from the stored references, which may have died since, and reports that in the log
 * instead of throwing. An event holds a list of such calls plus listeners added in code; loading
 * and copying touch only the calls.
 */
#include "engine/ui/UiCall.h"

#include "engine/core/ContentData.h"
#include "engine/core/Log.h"

namespace eng {

namespace {

const char* KindName(MethodArg::Kind k) {
    switch (k) {
        case MethodArg::Kind::None:
            return "no argument";
        case MethodArg::Kind::Bool:
            return "a bool";
        case MethodArg::Kind::Int:
            return "an integer";
        case MethodArg::Kind::Float:
            return "a number";
        case MethodArg::Kind::String:
            return "a string";
        case MethodArg::Kind::Object:
            return "an object \"#id\"";
    }
    return "?";
}

// Walks from the type up through its bases, so a type's own methods are listed before inherited
// ones.
std::string KnownMethods(const TypeInfo* type) {
    std::string known;
    for (const TypeInfo* t = type; t; t = t->base())
        for (auto& m : t->methods)
            known += (known.empty() ? "" : ", ") + m.name;
    return known.empty() ? "none" : known;
}

// Names that mean the object itself, not one of its components; load sends both down the SetActive
// route.
bool IsObjectType(const std::string& typeName) {
    return typeName == "Object" || typeName == "GameObject";
}

// Reads "arg" into `out` as the method expects it.
void LoadArg(UiCall& out, MethodArg::Kind want, const DataValue* v, RefResolver& r) {
    out.arg = MethodArg{};
    out.arg.kind = want;
    out.hasObjectArg = false;
    out.objectArg = nullptr;
    // An explicit null counts as no argument: fine for a method that takes none, an error for
    // every other kind.
    if (!v || v->isNull()) {
        if (want != MethodArg::Kind::None)
            throw FieldError("method \"" + out.method + "\" takes " + KindName(want) +
                             ": give it as \"arg\"");
        return;
    }
    // Builds the error without throwing it, so that each case reads as a throw. It uses v, which
    // is known to be non-null from here on.
    auto mismatch = [&] {
        return FieldError("method \"" + out.method + "\" takes " + KindName(want) + ", got " +
                          v->dump());
    };
    switch (want) {
        case MethodArg::Kind::None:
            throw FieldError("method \"" + out.method + "\" takes no argument, got " + v->dump());
        case MethodArg::Kind::Bool:
            if (!v->isBool()) throw mismatch();
            out.arg.b = v->asBool();
            return;
        case MethodArg::Kind::Int:
            // The limits keep the value inside a 32-bit int before the cast: 1000000000 passes,
            // 1000000001 is refused, and so is 2.5.
            if (!v->isInteger() || v->asNumber() < -1e9 || v->asNumber() > 1e9) throw mismatch();
            out.arg.i = static_cast<int>(v->asInteger());
            return;
        case MethodArg::Kind::Float:
            if (!v->isNumber() || !ToDataFloat(v->asNumber(), out.arg.f)) throw mismatch();
            return;
        case MethodArg::Kind::String:
            if (!v->isString()) throw mismatch();
            out.arg.s = v->asString();
            return;
        case MethodArg::Kind::Object:
            out.objectArg = LoadObjectRef(*v, r);
            // Tells Invoke to fetch the object from the reference at call time instead of passing
            // arg as stored.
            out.hasObjectArg = true;
            return;
    }
}

}  // namespace

bool UiCall::Invoke() const {
    // raw() tells whether the call was wired to an object at all, get() whether that object still
    // exists. Testing get() alone would send a call with a dead object on to the component branch.
    if (targetObject.raw()) {
        Object* o = targetObject.get();
        if (!o) {
            Log::Warning("interface call " + describe() + ": its object is gone");
            return false;
        }
        // The method name is not consulted: load accepts only SetActive for object targets and
        // requires a bool for it.
        o->SetActive(arg.b);
        return true;
    }
    Component* c = target.get();
    if (!c) {
        Log::Warning("interface call " + describe() + ": its component is gone");
        return false;
    }
    const MethodInfo* m = c->type() ? c->type()->findMethod(method) : nullptr;
    if (!m) {
        Log::Error("interface call " + describe() + ": no such method");
        return false;
    }
    // Works on a copy because Invoke is const and the object is looked up afresh for each call. If
    // the argument object is gone, the method still runs and receives null.
    if (hasObjectArg) {
        MethodArg a = arg;
        a.object = objectArg.get();
        m->call(*c, a);
    } else {
        m->call(*c, arg);
    }
    return true;
}

// Prefers the target's present path, then the one recorded at load, then "(gone)". Numbers go
// through std::to_string, so 0.5 shows as 0.500000.
std::string UiCall::describe() const {
    std::string where;
    if (Object* o = targetObject.get())
        where = o->path() + "/Object";
    else if (Component* c = target.get())
        where = c->object().path() + "/" + c->typeName();
    else
        where = this->where.empty() ? "(gone)" : this->where;
    std::string a;
    switch (arg.kind) {
        case MethodArg::Kind::None:
            break;
        case MethodArg::Kind::Bool:
            a = arg.b ? "true" : "false";
            break;
        case MethodArg::Kind::Int:
            a = std::to_string(arg.i);
            break;
        case MethodArg::Kind::Float:
            a = std::to_string(arg.f);
            break;
        case MethodArg::Kind::String:
            a = "\"" + arg.s + "\"";
            break;
        case MethodArg::Kind::Object:
            a = objectArg ? objectArg->path() : "null";
            break;
    }
    return where + "." + method + "(" + a + ")";
}

void FieldTraits<UiCall>::load(UiCall& out, const DataValue& v, RefResolver& r) {
    std::string targetToken;
    std::unique_ptr<DataValue> argValue;
    out = UiCall{};
    if (v.isString()) {
        // "#id/Type.Method": the method follows the last '.' after the type's '/'.
        std::string s = v.asString();
        size_t slash = s.rfind('/');
        size_t dot = s.rfind('.');
        // In "#page/LevelCompletePage.Next" the slash is at 5 and the dot at 23, giving the target
        // "#page/LevelCompletePage" and the method "Next". A dot before the slash or at the very
        // end is refused.
        if (s.empty() || s[0] != '#' || slash == std::string::npos || dot == std::string::npos ||
            dot < slash || dot + 1 >= s.size())
            throw FieldError("expected a call \"#id/Type.Method\", got " + v.dump());
        targetToken = s.substr(0, dot);
        out.method = s.substr(dot + 1);
    } else if (v.isObject()) {
        // Unknown keys are errors, so a misspelt "arg" is not silently dropped; "comment" is
        // accepted and ignored.
        for (auto& k : v.keys())
            if (k != "target" && k != "method" && k != "arg" && k != "comment")
                throw FieldError("unknown key \"" + k +
                                 "\" in a call (known: target, method, arg)");
        if (!v.has("target") || !v.get("target").isString())
            throw FieldError("a call needs \"target\": \"#id/Type\", got " + v.dump());
        if (!v.has("method") || !v.get("method").isString() || v.get("method").asString().empty())
            throw FieldError("a call needs a \"method\" name, got " + v.dump());
        targetToken = v.get("target").asString();
        out.method = v.get("method").asString();
        // Stays null in the string form, which therefore suits only methods without an argument.
        if (v.has("arg")) argValue = std::make_unique<DataValue>(v.get("arg"));
        if (targetToken.empty() || targetToken[0] != '#')
            throw FieldError("call target must be \"#id/Type\", got \"" + targetToken + "\"");
    } else {
        throw FieldError(
            "expected a call \"#id/Type.Method\" or {\"target\", \"method\", \"arg\"}, got " +
            v.dump());
    }

    // "#shop" has no slash and "#shop/Object" names the object type; both select the object
    // itself.
    size_t slash = targetToken.find('/');
    std::string typeName = slash == std::string::npos ? "" : targetToken.substr(slash + 1);
    if (typeName.empty() || IsObjectType(typeName)) {
        // Object methods: SetActive(bool).
        std::string objToken =
            slash == std::string::npos ? targetToken : targetToken.substr(0, slash);
        out.targetObject = r.resolveObject(objToken);
        if (!out.targetObject) throw FieldError("call target " + objToken + " names no object");
        if (out.method != "SetActive")
            throw FieldError("an object call knows only SetActive, got \"" + out.method +
                             "\" (name a component: \"#id/Type\")");
        out.where = out.targetObject->path() + "/Object";
        LoadArg(out, MethodArg::Kind::Bool, argValue.get(), r);
        return;
    }
    Component* c = r.resolveComponent(targetToken, [](Component*) { return true; });
    if (!c) throw FieldError("call target " + targetToken + " names no component");
    // Checking here makes a wrong method name fail at load, with the callable ones listed, and
    // supplies the kind LoadArg needs.
    const MethodInfo* m = c->type() ? c->type()->findMethod(out.method) : nullptr;
    if (!m)
        throw FieldError("method \"" + out.method + "\" is not callable on " + c->typeName() +
                         " (callable: " + KnownMethods(c->type()) + ")");
    out.target = c;
    out.where = c->object().path() + "/" + c->typeName();
    LoadArg(out, m->argKind, argValue.get(), r);
}

void FieldTraits<UiCall>::copy(UiCall& dst, const UiCall& src, const RefRemap& m) {
    // Takes over method, argument and path text first; the three references are then replaced by
    // their remapped counterparts, or by null where the source's is already gone.
    dst = src;
    dst.target = src.target.get() ? m.apply(src.target.get()) : nullptr;
    dst.targetObject = src.targetObject.get() ? m.apply(src.targetObject.get()) : nullptr;
    dst.objectArg = src.objectArg.get() ? m.apply(src.objectArg.get()) : nullptr;
}

// Ids start at 1 and are not reused after a removal, so an old id cannot remove a later listener.
int UiEvent::AddListener(Listener fn) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(fn));
    return id;
}

void UiEvent::RemoveListener(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->first == id) {
            // Erasing invalidates the iterator, hence the return at once. An unknown id changes
            // nothing.
            listeners_.erase(it);
            return;
        }
}

void UiEvent::RemoveAllListeners() {
    listeners_.clear();
}

void UiEvent::Invoke() const {
    // Copies: a call may destroy the owner of this event or change its listeners.
    auto calls2 = calls;
    // A listener removed during the run is still called this time, and one added during it waits
    // for the next Invoke.
    auto listeners = listeners_;
    for (auto& c : calls2)
        c.Invoke();
    for (auto& l : listeners)
        if (l.second) l.second();
}

void FieldTraits<UiEvent>::load(UiEvent& out, const DataValue& v, RefResolver& r) {
    // Replaces the data calls and leaves code listeners alone; null gives an empty list.
    out.calls.clear();
    if (v.isNull()) return;
    if (!v.isArray()) {
        out.calls.resize(1);
        FieldTraits<UiCall>::load(out.calls[0], v, r);
        return;
    }
    out.calls.resize(v.size());
    for (size_t i = 0; i < v.size(); ++i) {
        try {
            FieldTraits<UiCall>::load(out.calls[i], v.at(i), r);
        } catch (const FieldError& e) {
            // Prefixes the zero-based position, so an error in the third call begins with "[2]: ".
            throw FieldError("[" + std::to_string(i) + "]: " + e.what());
        }
    }
}

// Code listeners are not copied: dst keeps its own, and src's stay with src.
void FieldTraits<UiEvent>::copy(UiEvent& dst, const UiEvent& src, const RefRemap& m) {
    dst.calls.resize(src.calls.size());
    for (size_t i = 0; i < src.calls.size(); ++i)
        FieldTraits<UiCall>::copy(dst.calls[i], src.calls[i], m);
}

}  // namespace eng
