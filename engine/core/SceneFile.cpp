// Scene files: JSON objects with components, children, references and includes.
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/core/ContentData.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

using json = nlohmann::json;

namespace {

// Ids of one file instance; an include entry with an id opens its file's scope under that id.
struct Scope {
    // The scope of the including file, null for the top file. lookup follows it outwards when an
    // id is not found.
    Scope* parent = nullptr;
    std::string file;
    std::map<std::string, Object*> ids;
    // Filled only for include entries with an id; without one, the included file's ids cannot be
    // reached from outside by a dotted reference.
    std::map<std::string, Scope*> includes;
};

// Bounds of one load, far above the real scenes (the gameplay scene with its 25 levels includes
// about a hundred files): includes that include each other many times stop here instead of
// growing without end.
constexpr int kMaxIncludes = 2000;
// 64 * 1024 * 1024 = 67108864 bytes of JSON text, summed over the top file and every include.
constexpr size_t kMaxLoadBytes = size_t{64} << 20;
constexpr size_t kMaxObjects = 100000;
// Objects nested inside objects, through includes too; real scenes nest under ten.
constexpr int kMaxObjectDepth = 64;
// Positions and scales of objects: a level is about 20 units across.
constexpr float kMaxPosition = 1e5f;
constexpr float kMaxScale = 1e3f;

// A JSON value for an error line: short, whatever its size.
std::string Short(const json& v) {
    // Non-ASCII characters are written as escapes, so the cut below cannot split a multi-byte
    // character, and invalid UTF-8 is replaced instead of throwing. A long value keeps 57
    // characters plus the dots, 60 in all.
    std::string s = v.dump(-1, ' ', true, json::error_handler_t::replace);
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

// A component field whose value is loaded only after the whole scene has been built, so that it
// can refer to objects that appear later in the file. It carries the scope for its references and
// the place to name in errors.
struct PendingField {
    Component* component;
    std::string fieldName;
    // Points into a document owned by SceneReader::docs_, which must stay unchanged until
    // applyFields has run.
    const json* value;
    Scope* scope;
    std::string file;
    std::string objectPath;
};

}  // namespace

// Counts one nesting level for as long as it lives, so the level is given back on each return path
// and when an exception passes through.
struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
};

// Reads one scene in two passes. The first walks the documents, creates objects and components and
// queues the component fields; the second, applyFields, loads those fields once every id is known.
// Limits, scopes and parsed documents add up over the reader's life, so each load needs a new one.
// On a throw the scene is left partly filled, and the caller has to discard it.
class SceneReader : public RefResolver {
public:
    SceneReader(Scene& scene, std::string root) : scene_(scene), root_(std::move(root)) {}

    void readText(const std::string& text, const std::string& file) {
        const json& doc = parse(text, file);
        Scope* scope = newScope(nullptr, file);
        readDocument(doc, file, scope, nullptr);
        applyFields();
    }

    void readFile(const std::string& path) {
        std::string display = displayName(path);
        const json& doc = parse(readAll(path, display), display);
        Scope* scope = newScope(nullptr, display);
        // The top file is on the stack as well, so the loop check compares its path with those of
        // its includes.
        stack_.push_back(path);
        readDocument(doc, display, scope, nullptr);
        stack_.pop_back();
        // Runs once, after the top document and all its includes; running it per include would
        // miss ids that the outer file defines later.
        applyFields();
    }

    Object* resolveObject(const std::string& token) override {
        // Drops the leading mark of the token, the "#" that lookup puts back in its error text.
        // current_ is set only while applyFields loads a field, so the resolver functions work
        // only from there.
        return lookup(token.substr(1), current_->scope);
    }

    Component* resolveComponent(const std::string& token,
                                const std::function<bool(Component*)>& accept) override {
        std::string body = token.substr(1);
        std::string typeName;
        size_t slash = body.find('/');
        // "#door/Light" gives the object id "door" and the type name "Light". Without a slash the
        // type name stays empty and `accept` alone decides.
        if (slash != std::string::npos) {
            typeName = body.substr(slash + 1);
            body = body.substr(0, slash);
        }
        Object* o = lookup(body, current_->scope);
        if (!o) return nullptr;
        for (auto& c : o->components()) {
            if (!typeName.empty() && (!c->type() || !c->type()->isA(typeName))) continue;
            // The first match in component order wins when an object has several that fit.
            if (accept(c.get())) return c.get();
        }
        throw FieldError("\"" + token + "\" has no component " +
                         (typeName.empty() ? std::string("of the field's type")
                                           : "\"" + typeName + "\" of the field's type"));
    }

private:
    const json& parse(const std::string& text, const std::string& file) {
        // Counted before parsing, so text over the limit is never turned into a document.
        loadBytes_ += text.size();
        if (loadBytes_ > kMaxLoadBytes)
            throw SceneError(file + ": the scene with its includes is larger than " +
                             std::to_string(kMaxLoadBytes) + " bytes");
        // Each document has its own allocation, so its address holds when docs_ grows; queued
        // fields and parsedIncludes_ keep pointers into it.
        docs_.push_back(std::make_unique<json>());
        try {
            *docs_.back() = ParseContentJson(text);
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            // A message that begins with a digit is taken to begin with a position and is joined
            // without a space: "3:7: bad" becomes "a.json:3:7: bad", other text "a.json: text".
            bool at = !msg.empty() && msg[0] >= '0' && msg[0] <= '9';
            throw SceneError(file + (at ? ":" : ": ") + msg);
        }
        return *docs_.back();
    }

    // A file included again in the same load (a template in every level) is read and parsed
    // once; its size still counts towards the load's limit every time it is included.
    const json& parseIncluded(const std::string& path, const std::string& rel) {
        if (auto it = parsedIncludes_.find(path); it != parsedIncludes_.end()) {
            // Only the parsed document is shared. Each include still gets its own scope and its
            // own objects.
            loadBytes_ += it->second.bytes;
            if (loadBytes_ > kMaxLoadBytes)
                throw SceneError(rel + ": the scene with its includes is larger than " +
                                 std::to_string(kMaxLoadBytes) + " bytes");
            return *it->second.doc;
        }
        const std::string text = readAll(path, rel);
        const json& doc = parse(text, rel);
        parsedIncludes_[path] = {&doc, text.size()};
        return doc;
    }

    std::string readAll(const std::string& path, const std::string& display) {
        std::string text, error;
        if (!ReadContentFile(path, text, error)) throw SceneError(display + ": " + error);
        return text;
    }

    std::string displayName(const std::string& path) const {
        // With root "content", "content/scenes/A.json" is shown as "scenes/A.json". Searching from
        // position 0 makes rfind test the prefix only.
        if (path.rfind(root_ + "/", 0) == 0) return path.substr(root_.size() + 1);
        return path;
    }

    Scope* newScope(Scope* parent, const std::string& file) {
        // Scopes are allocated one by one because ids, queued fields and inner scopes hold plain
        // pointers to them.
        scopes_.push_back(std::make_unique<Scope>());
        scopes_.back()->parent = parent;
        scopes_.back()->file = file;
        return scopes_.back().get();
    }

    // Paths over 160 characters keep their end, where the object itself is named, while messages
    // over 300 keep their start. Since it never returns, vec3 can end with a call to it.
    [[noreturn]] void fail(const std::string& file, const std::string& objPath,
                           const std::string& what) {
        // Names and keys come from the file and may be of any length.
        std::string path =
            objPath.size() > 160 ? "..." + objPath.substr(objPath.size() - 157) : objPath;
        std::string text = what.size() > 300 ? what.substr(0, 297) + "..." : what;
        throw SceneError(file + ": " + (path.empty() ? "" : path + ": ") + text);
    }

    // A document is {"objects": [...]} or a single entry.
    std::vector<Object*> readDocument(const json& doc, const std::string& file, Scope* scope,
                                      Object* parent) {
        // Collects the top-level objects only, not their children; readInclude treats the first
        // one as the root of the include.
        std::vector<Object*> made;
        if (!doc.is_object()) fail(file, "", "expected a JSON object at the top");
        if (doc.contains("objects")) {
            const json& objs = doc.at("objects");
            if (!objs.is_array()) fail(file, "", "\"objects\" must be an array");
            for (auto& e : objs) {
                auto v = readEntry(e, file, scope, parent);
                made.insert(made.end(), v.begin(), v.end());
            }
        } else {
            auto v = readEntry(doc, file, scope, parent);
            made.insert(made.end(), v.begin(), v.end());
        }
        return made;
    }

    std::string pathOf(Object* parent, const std::string& name) {
        return parent ? parent->path() + "/" + name : name;
    }

    std::vector<Object*> readEntry(const json& e, const std::string& file, Scope* scope,
                                   Object* parent) {
        if (!e.is_object())
            fail(file, parent ? parent->path() : "", "an object entry must be a JSON object");
        // depth_ counts the entries already open, so 64 levels pass and the 65th fails. An include
        // entry uses a level of its own in addition to that of the object it brings in.
        if (depth_ >= kMaxObjectDepth)
            fail(file, parent ? parent->path() : "",
                 "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (scene_.objectCount() >= kMaxObjects)
            fail(file, parent ? parent->path() : "",
                 "more than " + std::to_string(kMaxObjects) + " objects");
        DepthGuard guard(depth_);
        // Has to come before the key check below, as include entries accept a different set of
        // keys.
        if (e.contains("include")) return readInclude(e, file, scope, parent);

        std::string name =
            e.contains("name") ? str(e, "name", file, pathOf(parent, "?")) : "Object";
        std::string objPath = pathOf(parent, name);
        static const std::set<std::string> known{"id",         "name",     "tag",      "layer",
                                                 "active",     "position", "rotation", "scale",
                                                 "components", "children", "comment"};
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!known.count(it.key()))
                fail(file, objPath, "unknown object key \"" + it.key() + "\"");

        auto owned = std::make_unique<Object>(name);
        // The scene owns the object from here on, so a later failure in this entry leaves nothing
        // to free by hand.
        Object* o = scene_.adopt(std::move(owned));
        if (parent) o->transform().SetParent(&parent->transform(), false);
        applyObjectProps(o, e, file, objPath);
        if (e.contains("id")) {
            std::string id = str(e, "id", file, objPath);
            // Ids need to be unique within one scope only. A template included twice opens two
            // scopes and may repeat its ids.
            if (scope->ids.count(id))
                fail(file, objPath, "id \"" + id + "\" is used twice in this file");
            scope->ids[id] = o;
        }
        if (e.contains("components")) {
            const json& comps = e.at("components");
            if (!comps.is_array()) fail(file, objPath, "\"components\" must be an array");
            for (auto& c : comps)
                readComponent(o, c, file, objPath, scope);
        }
        if (e.contains("children")) {
            const json& kids = e.at("children");
            if (!kids.is_array()) fail(file, objPath, "\"children\" must be an array");
            for (auto& k : kids)
                readEntry(k, file, scope, o);
        }
        return {o};
    }

    // Changes only the properties whose keys are present. This lets include entries and "set"
    // reuse it to override a few values and keep the rest of the template.
    void applyObjectProps(Object* o, const json& e, const std::string& file,
                          const std::string& objPath) {
        if (e.contains("name")) o->setName(str(e, "name", file, objPath));
        if (e.contains("tag")) o->setTag(str(e, "tag", file, objPath));
        if (e.contains("layer")) {
            const json& l = e.at("layer");
            // The type test comes first, so a string or a fraction is reported here and never
            // reaches the conversion.
            if (!l.is_number_integer() || l.get<int>() < 0 || l.get<int>() > 31)
                fail(file, objPath, "field \"layer\": expected an integer 0..31, got " + Short(l));
            o->setLayer(l.get<int>());
        }
        if (e.contains("active")) {
            const json& a = e.at("active");
            if (!a.is_boolean()) fail(file, objPath, "field \"active\": expected true or false");
            // Written directly, without activating anything while the scene is still being built;
            // SceneManager::replaceWith refreshes the active state from the roots.
            o->activeSelf_ = a.get<bool>();
        }
        Transform& t = o->transform();
        if (e.contains("position"))
            t.setLocalPosition(vec3(e.at("position"), file, objPath, "position", kMaxPosition));
        // The angles go through the same range check as positions, including its bound of 100000.
        if (e.contains("rotation"))
            t.setLocalRotation(
                Quat::Euler(vec3(e.at("rotation"), file, objPath, "rotation", kMaxPosition)));
        if (e.contains("scale")) {
            const json& s = e.at("scale");
            // A single number scales all axes alike: 2 becomes (2, 2, 2).
            if (s.is_number()) {
                float k = number(s, file, objPath, "scale", kMaxScale);
                t.setLocalScale({k, k, k});
            } else {
                t.setLocalScale(vec3(s, file, objPath, "scale", kMaxScale));
            }
        }
    }

    float number(const json& v, const std::string& file, const std::string& objPath,
                 const char* field, float bound) {
        float f = 0;
        // Rejects values that ToDataFloat refuses as well as those beyond the bound. The bound
        // itself is allowed, so a scale of 1000 passes and 1000.5 fails. Callers must have checked
        // that the value is a number.
        if (!ToDataFloat(v.get<double>(), f) || std::fabs(f) > bound)
            fail(file, objPath,
                 std::string("field \"") + field + "\": " + Short(v) + " is out of range (-" +
                     Short(json(bound)) + " to " + Short(json(bound)) + ")");
        return f;
    }

    Vec3 vec3(const json& v, const std::string& file, const std::string& objPath, const char* field,
              float bound) {
        // Two numbers are enough for a flat position: [3, 4] becomes (3, 4, 0).
        if (v.is_array() && (v.size() == 2 || v.size() == 3)) {
            bool ok = true;
            for (auto& x : v)
                ok = ok && x.is_number();
            if (ok)
                return {number(v[0], file, objPath, field, bound),
                        number(v[1], file, objPath, field, bound),
                        v.size() == 3 ? number(v[2], file, objPath, field, bound) : 0.0f};
        }
        fail(file, objPath,
             std::string("field \"") + field + "\": expected [x, y, z], got " + Short(v));
    }

    std::string str(const json& e, const char* key, const std::string& file,
                    const std::string& objPath) {
        const json& v = e.at(key);
        if (!v.is_string())
            fail(file, objPath, std::string("field \"") + key + "\": expected a string");
        return v.get<std::string>();
    }

    void readComponent(Object* o, const json& c, const std::string& file,
                       const std::string& objPath, Scope* scope) {
        if (!c.is_object() || !c.contains("type") || !c.at("type").is_string())
            fail(file, objPath, "a component needs a \"type\" string");
        std::string typeName = c.at("type").get<std::string>();
        const TypeInfo* type = TypeRegistry::Find(typeName);
        // A registered type without a create function cannot be built from a file and is reported
        // like an unknown one.
        if (!type || !type->create)
            fail(file, objPath, "unknown component type \"" + typeName + "\"");
        Component* comp = o->AddComponent(*type);
        queueFields(comp, *type, c, file, objPath + " (" + typeName + ")", scope);
    }

    // Field names are checked at once, values only in applyFields. A misspelled name therefore
    // fails before any queued value is loaded.
    void queueFields(Component* comp, const TypeInfo& type, const json& fields,
                     const std::string& file, const std::string& where, Scope* scope) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type" || key == "comment") continue;
            if (key == "enabled") {
                if (!it->is_boolean())
                    fail(file, where, "field \"enabled\": expected true or false");
                // Takes effect during the first pass, unlike the queued fields, so a later "set"
                // simply overwrites it.
                comp->enabled_ = it->get<bool>();
                continue;
            }
            if (!type.findField(key))
                fail(file, where, "unknown field \"" + key + "\" of " + type.name);
            // The same field may be queued more than once, and the last entry wins because
            // applyFields keeps this order. If a template gives speed 3 and the including file
            // sets 5, 3 is loaded first and then 5.
            pending_.push_back({comp, key, &*it, scope, file, where});
        }
    }

    std::vector<Object*> readInclude(const json& e, const std::string& file, Scope* scope,
                                     Object* parent) {
        const json& inc = e.at("include");
        std::string where = pathOf(parent, e.contains("name") && e.at("name").is_string()
                                               ? e.at("name").get<std::string>()
                                               : "?");
        if (!inc.is_string()) fail(file, where, "field \"include\": expected a file path");
        std::string rel = inc.get<std::string>();
        std::string problem;
        std::string path = ContentPath(root_, rel, problem);
        if (path.empty())
            fail(file, where, "field \"include\": " + Excerpt(rel) + " is " + problem);
        // The stack holds only the files being read right now. Including a template twice side by
        // side is fine, while A including B including A stops here.
        for (auto& s : stack_)
            if (s == path) fail(file, where, "include loop: \"" + rel + "\" includes itself");
        // Repeated includes count too, even when their document is already parsed, because each
        // one creates its objects again.
        if (++includes_ > kMaxIncludes)
            fail(file, where,
                 "more than " + std::to_string(kMaxIncludes) + " includes in one scene");
        const json& doc = parseIncluded(path, rel);
        // The including scope becomes the parent, so references inside the included file can fall
        // back on ids of the outer file.
        Scope* inner = newScope(scope, rel);
        stack_.push_back(path);
        // The included top-level objects are attached to `parent` directly; no extra object stands
        // for the include.
        std::vector<Object*> made = readDocument(doc, rel, inner, parent);
        stack_.pop_back();
        if (made.empty()) return made;
        Object* root = made.front();
        std::string objPath = root->path();
        static const std::set<std::string> known{
            "include",  "id",    "name", "tag",      "layer",      "active", "position",
            "rotation", "scale", "set",  "children", "components", "comment"};
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!known.count(it.key()))
                fail(file, objPath, "unknown include key \"" + it.key() + "\"");
        // With several top-level objects, none of them stands for the whole include, so name,
        // position and the like are not applied. The id, "set", components and children below go
        // to the first one.
        if (made.size() == 1) applyObjectProps(root, e, file, objPath);
        if (e.contains("id")) {
            std::string id = str(e, "id", file, objPath);
            if (scope->ids.count(id))
                fail(file, objPath, "id \"" + id + "\" is used twice in this file");
            // The id serves two purposes: "#a" names the root object, and "#a.b" looks up "b"
            // among the ids of the included file.
            scope->ids[id] = root;
            scope->includes[id] = inner;
        }
        if (e.contains("set")) {
            const json& set = e.at("set");
            if (!set.is_object()) fail(file, objPath, "\"set\" must be an object");
            // Runs after the included file has queued its own fields, which is what makes these
            // values override it. They get the outer scope, so their references are resolved from
            // the including file first.
            for (auto it = set.begin(); it != set.end(); ++it)
                applySet(root, it.key(), *it, file, scope);
        }
        if (e.contains("components")) {
            const json& comps = e.at("components");
            if (!comps.is_array()) fail(file, objPath, "\"components\" must be an array");
            for (auto& c : comps)
                readComponent(root, c, file, objPath, scope);
        }
        if (e.contains("children")) {
            const json& kids = e.at("children");
            if (!kids.is_array()) fail(file, objPath, "\"children\" must be an array");
            for (auto& k : kids)
                readEntry(k, file, scope, root);
        }
        return made;
    }

    // "Type", "Child/Path:Type" (component fields) or "Child/Path" (object keys).
    void applySet(Object* root, const std::string& key, const json& v, const std::string& file,
                  Scope* scope) {
        std::string path = key, typeName;
        size_t colon = key.find(':');
        // A key with a colon names a component, and so does a bare registered type name such as
        // "Transform"; anything else is a child path. A child called like a type therefore cannot
        // be reached by its bare name.
        bool isComponent = colon != std::string::npos || TypeRegistry::Find(key) != nullptr;
        if (colon != std::string::npos) {
            path = key.substr(0, colon);
            typeName = key.substr(colon + 1);
        } else if (isComponent) {
            path.clear();
            typeName = key;
        }
        // An empty path, from a bare type name or from ":Type", means the root of the include.
        Object* target = path.empty() ? root : root->FindChild(path);
        if (!target) fail(file, root->path(), "\"set\": no child \"" + path + "\"");
        if (!v.is_object())
            fail(file, target->path(), "\"set\": \"" + key + "\" must be an object");
        if (!isComponent) {
            applyObjectProps(target, v, file, target->path());
            return;
        }
        Component* comp = target->FindComponentByType(typeName);
        if (!comp) fail(file, target->path(), "\"set\": no component \"" + typeName + "\"");
        // Names are checked against the type of the component found, not against the name written
        // in the key.
        queueFields(comp, *comp->type(), v, file, target->path() + " (" + typeName + ")", scope);
    }

    Object* lookup(const std::string& id, Scope* scope) {
        // "a.b.c": include "a", then include "b" inside it, then object "c".
        std::vector<std::string> parts;
        size_t start = 0;
        while (true) {
            size_t dot = id.find('.', start);
            parts.push_back(
                id.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        // Tries the reference from the innermost scope outwards, so a file's own ids hide equal
        // ones of the files that include it. A dotted reference must match completely from one
        // starting scope; otherwise the search begins again one level up.
        for (Scope* s = scope; s; s = s->parent) {
            Scope* cur = s;
            bool ok = true;
            // Walks all parts but the last through the includes; the last is looked up among the
            // object ids. A reference without dots skips the loop.
            for (size_t i = 0; i + 1 < parts.size() && ok; ++i) {
                auto it = cur->includes.find(parts[i]);
                if (it == cur->includes.end())
                    ok = false;
                else
                    cur = it->second;
            }
            if (!ok) continue;
            auto it = cur->ids.find(parts.back());
            if (it != cur->ids.end()) return it->second;
        }
        // An unknown id is an error, not a null reference; applyFields adds the file, object and
        // field to the message.
        throw FieldError("reference \"#" + id + "\" names no object");
    }

    void applyFields() {
        for (auto& p : pending_) {
            // Tells resolveObject and resolveComponent whose scope to search. It points into
            // pending_, so loading a field must not queue further ones.
            current_ = &p;
            // Not null, because queueFields accepted the name for this component's type.
            const FieldInfo* f = p.component->type()->findField(p.fieldName);
            try {
                f->load(*p.component, DataValue(p.value), *this);
            } catch (const FieldError& e) {
                fail(p.file, p.objectPath, "field \"" + p.fieldName + "\": " + e.what());
            } catch (const std::exception& e) {
                // Other exceptions become SceneError too, the one type that
                // SceneManager::processPending catches.
                fail(p.file, p.objectPath, "field \"" + p.fieldName + "\": " + e.what());
            }
        }
        current_ = nullptr;
    }

    Scene& scene_;
    std::string root_;
    struct ParsedInclude {
        // Owned by docs_, not by this entry.
        const json* doc;
        size_t bytes;
    };
    std::unordered_map<std::string, ParsedInclude> parsedIncludes_;
    std::vector<std::unique_ptr<json>> docs_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<PendingField> pending_;
    // Paths of the files being read, outermost first. A throw leaves them here, which does no harm
    // because the reader is not used again.
    std::vector<std::string> stack_;
    PendingField* current_ = nullptr;
    int depth_ = 0;
    int includes_ = 0;
    size_t loadBytes_ = 0;
};

void ReadSceneFile(const std::string& path, Scene& scene, const std::string& contentRoot) {
    // The reader and its parsed documents end with this call, after applyFields has used every
    // queued value.
    SceneReader r(scene, contentRoot);
    r.readFile(path);
}

void ReadSceneText(const std::string& text, const std::string& fileName, Scene& scene,
                   const std::string& contentRoot) {
    SceneReader r(scene, contentRoot);
    r.readText(text, fileName);
}

}  // namespace eng
