// Scene files: JSON objects with components, children, references and includes.
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>
#include <unordered_map>

#include "engine/core/ContentData.h"
#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

using json = nlohmann::json;

class SceneReader;

namespace {

// Ids of one file instance; an include entry with an id opens its file's scope under that id.
// Held as checked references: a lazy include resolves its references when it is read, and an
// object named here may be gone by then.
struct Scope {
    Scope* parent = nullptr;
    std::string file;
    std::map<std::string, Ref<Object>> ids;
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

// A field to read once every object of the file exists. Its name and value live in the parsed
// file; its file is its scope's; the object path for errors is made only for an error.
struct PendingField {
    Component* component;
    const FieldInfo* field;
    const std::string* name;
    const json* value;
    Scope* scope;
};

}  // namespace

// Counts one nesting level for as long as it lives, so the level is given back on each return path
// and when an exception passes through.
struct DepthGuard {
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    int& depth_;
};

// An include marked "lazy": its file is read into the object made for it the first time that
// object is needed, with the ids of the including files still in reach.
struct LazyInclude {
    std::shared_ptr<SceneReader> reader;
    json entry;  // the include entry: what it sets wins over the file's own values
    std::string path, rel, file;
    Scope* scope;  // of the including file
    Scope* inner;  // of the included file
    std::vector<std::string> stack;
    int depth;
};

class SceneReader : public RefResolver, public std::enable_shared_from_this<SceneReader> {
public:
    SceneReader(Scene& scene, std::string root) : scene_(&scene), root_(std::move(root)) {}

    void readText(const std::string& text, const std::string& file) {
        const json& doc = parse(text, file);
        Scope* scope = newScope(nullptr, file);
        readDocument(doc, file, scope, nullptr);
        applyFields();
        finishRead();
    }

    void readFile(const std::string& path) {
        std::string display = displayName(path);
        const json& doc = parse(readAll(path, display), display);
        Scope* scope = newScope(nullptr, display);
        stack_.push_back(path);
        readDocument(doc, display, scope, nullptr);
        stack_.pop_back();
        applyFields();
        finishRead();
    }

    // Reads a lazy include into its object `root`, which is not yet active.
    void readLazy(Object& root, const LazyInclude& lazy) {
        scene_ = root.scene();
        stack_ = lazy.stack;
        depth_ = lazy.depth;
        if (!scene_) fail(lazy.file, root.path(), "a lazy include outside any scene");
        checkNoLoop(lazy.path, lazy.rel, lazy.file, root.path());
        countInclude(lazy.file, root.path());
        const json& doc = parseIncluded(lazy.path, lazy.rel);
        if (!doc.is_object()) fail(lazy.rel, "", "expected a JSON object at the top");
        const json* entry = &doc;
        if (doc.contains("objects")) {
            const json& objs = doc.at("objects");
            if (!objs.is_array() || objs.size() != 1)
                fail(lazy.rel, "", "a file included lazily holds exactly one object");
            entry = &objs[0];
        }
        if (!entry->is_object() || entry->contains("include"))
            fail(lazy.rel, "", "a file included lazily holds one object, not an include");
        stack_.push_back(lazy.path);
        {
            DepthGuard guard(depth_);
            fillEntry(&root, *entry, lazy.rel, lazy.inner, &lazy.entry);
        }
        stack_.pop_back();
        finishInclude(&root, lazy.entry, lazy.file, lazy.scope);
        applyFields();
        finishRead();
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
        return keep(text.size(), file, [&] { return ParseContentJson(text); });
    }

    // A parsed file of `bytes` bytes, counted towards the load's limit and kept for the load;
    // `produce` parses it (here or on a reading-ahead thread). Its includes are read ahead.
    template <class Produce>
    const json& keep(size_t bytes, const std::string& file, Produce produce) {
        loadBytes_ += bytes;
        if (loadBytes_ > kMaxLoadBytes)
            throw SceneError(file + ": the scene with its includes is larger than " +
                             std::to_string(kMaxLoadBytes) + " bytes");
        docs_.push_back(std::make_unique<json>());
        try {
            *docs_.back() = produce();
        } catch (const std::runtime_error& e) {
            std::string msg = e.what();
            bool at = !msg.empty() && msg[0] >= '0' && msg[0] <= '9';
            throw SceneError(file + (at ? ":" : ": ") + msg);
        }
        readAhead(*docs_.back());
        return *docs_.back();
    }

    // The files a parsed file includes at once are read now, and the big ones parsed on threads
    // of their own while this thread builds the objects before them: the gameplay scene's
    // shop, pages and chest room are most of its text. A file that cannot be read ahead is
    // left to the reader, which reports it where it is included.
    void readAhead(const json& doc) {
        if (!doc.is_object()) return;
        auto visit = [this](const json& e, auto& self) -> void {
            if (!e.is_object()) return;
            auto inc = e.find("include");
            auto lazy = e.find("lazy");
            if (inc != e.end() && inc->is_string() &&
                !(lazy != e.end() && lazy->is_boolean() && lazy->get<bool>()))
                startReading(inc->get<std::string>());
            auto kids = e.find("children");
            if (kids != e.end() && kids->is_array())
                for (const json& k : *kids)
                    self(k, self);
        };
        auto objs = doc.find("objects");
        if (objs == doc.end()) {
            visit(doc, visit);
        } else if (objs->is_array()) {
            for (const json& e : *objs)
                visit(e, visit);
        }
    }

    void startReading(const std::string& rel) {
        std::string problem;
        const std::string path = ContentPath(root_, rel, problem);
        if (path.empty() || parsedIncludes_.count(path) || ahead_.count(path)) return;
        std::string text, error;
        if (!ReadContentFile(path, text, error)) return;
        if (loadBytes_ + aheadBytes_ + text.size() > kMaxLoadBytes) return;
        aheadBytes_ += text.size();
        ReadAhead& r = ahead_[path];
        r.bytes = text.size();
        if (text.size() < kParseAheadBytes) {
            r.text = std::move(text);
            return;
        }
        auto shared = std::make_shared<const std::string>(std::move(text));
        try {
            r.parsed =
                std::async(std::launch::async, [shared] { return ParseContentJson(*shared); });
        } catch (const std::system_error&) {
            r.text = *shared;  // no thread to be had: parsed here when reached
        }
    }

    // A file included again in the same load (a template in every level) is read and parsed
    // once; its size still counts towards the load's limit every time it is included.
    const json& parseIncluded(const std::string& path, const std::string& rel) {
        if (auto it = parsedIncludes_.find(path); it != parsedIncludes_.end()) {
            loadBytes_ += it->second.bytes;
            if (loadBytes_ > kMaxLoadBytes)
                throw SceneError(rel + ": the scene with its includes is larger than " +
                                 std::to_string(kMaxLoadBytes) + " bytes");
            return *it->second.doc;
        }
        if (auto it = ahead_.find(path); it != ahead_.end()) {
            ReadAhead r = std::move(it->second);
            ahead_.erase(it);
            aheadBytes_ -= r.bytes;
            const json& doc = r.parsed.valid() ? keep(r.bytes, rel, [&] { return r.parsed.get(); })
                                               : parse(r.text, rel);
            parsedIncludes_[path] = {&doc, r.bytes};
            return doc;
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
        if (depth_ >= kMaxObjectDepth)
            fail(file, parent ? parent->path() : "",
                 "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (scene_->objectCount() >= kMaxObjects)
            fail(file, parent ? parent->path() : "",
                 "more than " + std::to_string(kMaxObjects) + " objects");
        DepthGuard guard(depth_);
        if (e.contains("include")) return readInclude(e, file, scope, parent);

        std::string name =
            e.contains("name") ? str(e, "name", file, pathOf(parent, "?")) : "Object";
        Object* o = scene_->adopt(std::make_unique<Object>(name));
        if (parent) o->transform().SetParent(&parent->transform(), false);
        fillEntry(o, e, file, scope, nullptr);
        return {o};
    }

    // The keys, components and children of an object entry, read into `o`. Keys that `over`
    // (the entry of a lazy include, already applied) states are left as they are.
    void fillEntry(Object* o, const json& e, const std::string& file, Scope* scope,
                   const json* over) {
        std::string objPath = o->path();
        static const std::set<std::string> known{"id",         "name",     "tag",      "layer",
                                                 "active",     "position", "rotation", "scale",
                                                 "components", "children", "comment"};
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!known.count(it.key()))
                fail(file, objPath, "unknown object key \"" + it.key() + "\"");
        applyObjectProps(o, e, file, objPath, over);
        if (e.contains("id")) {
            std::string id = str(e, "id", file, objPath);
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
    }

    void applyObjectProps(Object* o, const json& e, const std::string& file,
                          const std::string& objPath, const json* over = nullptr) {
        auto has = [&](const char* key) {
            return e.contains(key) && !(over && over->contains(key));
        };
        if (has("name")) o->setName(str(e, "name", file, objPath));
        if (has("tag")) o->setTag(str(e, "tag", file, objPath));
        if (has("layer")) {
            const json& l = e.at("layer");
            if (!l.is_number_integer() || l.get<int>() < 0 || l.get<int>() > 31)
                fail(file, objPath, "field \"layer\": expected an integer 0..31, got " + Short(l));
            o->setLayer(l.get<int>());
        }
        if (has("active")) {
            const json& a = e.at("active");
            if (!a.is_boolean()) fail(file, objPath, "field \"active\": expected true or false");
            o->activeSelf_ = a.get<bool>();
        }
        Transform& t = o->transform();
        if (has("position"))
            t.setLocalPosition(vec3(e.at("position"), file, objPath, "position", kMaxPosition));
        if (has("rotation"))
            t.setLocalRotation(
                Quat::Euler(vec3(e.at("rotation"), file, objPath, "rotation", kMaxPosition)));
        if (has("scale")) {
            const json& s = e.at("scale");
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

    void queueFields(Component* comp, const TypeInfo& type, const json& fields,
                     const std::string& file, const std::string& where, Scope* scope) {
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type" || key == "comment") continue;
            if (key == "enabled") {
                if (!it->is_boolean())
                    fail(file, where, "field \"enabled\": expected true or false");
                comp->enabled_ = it->get<bool>();
                continue;
            }
            const FieldInfo* field = type.findField(key);
            if (!field) fail(file, where, "unknown field \"" + key + "\" of " + type.name);
            pending_.push_back({comp, field, &key, &*it, scope});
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
        checkNoLoop(path, rel, file, where);
        if (e.contains("lazy")) {
            const json& lazy = e.at("lazy");
            if (!lazy.is_boolean()) fail(file, where, "field \"lazy\": expected true or false");
            if (lazy.get<bool>()) return {makeLazy(e, file, scope, parent, path, rel, where)};
        }
        countInclude(file, where);
        const json& doc = parseIncluded(path, rel);
        Scope* inner = newScope(scope, rel);
        stack_.push_back(path);
        std::vector<Object*> made = readDocument(doc, rel, inner, parent);
        stack_.pop_back();
        if (made.empty()) return made;
        Object* root = made.front();
        checkIncludeKeys(e, file, root->path());
        if (made.size() == 1) applyObjectProps(root, e, file, root->path());
        registerInclude(root, e, file, scope, inner);
        finishInclude(root, e, file, scope);
        return made;
    }

    // An include read now (at once or lazily) must not be one of the files it sits in.
    void checkNoLoop(const std::string& path, const std::string& rel, const std::string& file,
                     const std::string& where) {
        for (auto& s : stack_)
            if (s == path) fail(file, where, "include loop: \"" + rel + "\" includes itself");
    }

    void countInclude(const std::string& file, const std::string& where) {
        if (++includes_ > kMaxIncludes)
            fail(file, where,
                 "more than " + std::to_string(kMaxIncludes) + " includes in one scene");
    }

    void checkIncludeKeys(const json& e, const std::string& file, const std::string& objPath) {
        static const std::set<std::string> known{
            "include",  "id",    "name", "tag",      "layer",      "active",  "position",
            "rotation", "scale", "set",  "children", "components", "comment", "lazy"};
        for (auto it = e.begin(); it != e.end(); ++it)
            if (!known.count(it.key()))
                fail(file, objPath, "unknown include key \"" + it.key() + "\"");
    }

    void registerInclude(Object* root, const json& e, const std::string& file, Scope* scope,
                         Scope* inner) {
        if (e.contains("id")) {
            std::string id = str(e, "id", file, root->path());
            if (scope->ids.count(id))
                fail(file, root->path(), "id \"" + id + "\" is used twice in this file");
            scope->ids[id] = root;
            scope->includes[id] = inner;
        }
    }

    // An object standing for the included file's one object, with the entry's own keys; the
    // file is read when the object is first needed. Its name and active flag are the entry's,
    // since they decide when it is needed.
    Object* makeLazy(const json& e, const std::string& file, Scope* scope, Object* parent,
                     const std::string& path, const std::string& rel, const std::string& where) {
        if (!e.contains("name") || !e.contains("active"))
            fail(file, where, "a lazy include states its \"name\" and \"active\"");
        if (!ContentFileExists(path))
            fail(file, where, "field \"include\": " + Excerpt(rel) + " does not exist");
        Object* root = scene_->adopt(std::make_unique<Object>(str(e, "name", file, where)));
        if (parent) root->transform().SetParent(&parent->transform(), false);
        checkIncludeKeys(e, file, root->path());
        applyObjectProps(root, e, file, root->path());
        Scope* inner = newScope(scope, rel);
        registerInclude(root, e, file, scope, inner);
        lazy_.push_back({root, std::make_unique<LazyInclude>(LazyInclude{
                                   nullptr, e, path, rel, file, scope, inner, stack_, depth_})});
        return root;
    }

    // The include entry's "set", components and children, over the included object `root`.
    void finishInclude(Object* root, const json& e, const std::string& file, Scope* scope) {
        std::string objPath = root->path();
        if (e.contains("set")) {
            const json& set = e.at("set");
            if (!set.is_object()) fail(file, objPath, "\"set\" must be an object");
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
        for (Scope* s = scope; s; s = s->parent) {
            Scope* cur = s;
            bool ok = true;
            for (size_t i = 0; i + 1 < parts.size() && ok; ++i) {
                auto it = cur->includes.find(parts[i]);
                if (it == cur->includes.end())
                    ok = false;
                else
                    cur = it->second;
            }
            if (!ok) continue;
            auto it = cur->ids.find(parts.back());
            if (it != cur->ids.end()) return it->second.get();
        }
        throw FieldError("reference \"#" + id + "\" names no object");
    }

    void applyFields() {
        for (auto& p : pending_) {
            current_ = &p;
            try {
                p.field->load(*p.component, DataValue(p.value), *this);
            } catch (const std::exception& e) {
                fail(p.scope->file,
                     p.component->object().path() + " (" + p.component->typeName() + ")",
                     "field \"" + *p.name + "\": " + e.what());
            }
        }
        current_ = nullptr;
        // Handlers added while these run are run too.
        for (size_t i = 0; i < afterFields_.size(); ++i)
            afterFields_[i]();
        afterFields_.clear();
    }

    void afterFields(std::function<void()> then) override {
        afterFields_.push_back(std::move(then));
    }

    // Hands each lazy include to its object and lets go of the parsed files.
    void finishRead() {
        pending_.clear();
        ahead_.clear();
        aheadBytes_ = 0;
        docs_.clear();
        parsedIncludes_.clear();
        if (lazy_.empty()) return;
        std::shared_ptr<SceneReader> self = shared_from_this();
        for (auto& [object, lazy] : lazy_) {
            lazy->reader = self;
            object->setDeferred(std::make_unique<LazyContent>(std::move(lazy)));
        }
        lazy_.clear();
    }

    class LazyContent : public DeferredContent {
    public:
        explicit LazyContent(std::unique_ptr<LazyInclude> lazy) : lazy_(std::move(lazy)) {}
        void fill(Object& o) override {
            std::shared_ptr<SceneReader> reader = lazy_->reader;
            reader->readLazy(o, *lazy_);
        }

    private:
        std::unique_ptr<LazyInclude> lazy_;
    };

    Scene* scene_;
    std::string root_;
    struct ParsedInclude {
        // Owned by docs_, not by this entry.
        const json* doc;
        size_t bytes;
    };
    std::unordered_map<std::string, ParsedInclude> parsedIncludes_;
    // Smaller files are only read ahead: a thread costs more than parsing them here.
    static constexpr size_t kParseAheadBytes = 8 * 1024;
    struct ReadAhead {
        std::string text;          // a small file, parsed when its include is reached
        std::future<json> parsed;  // a big one, being parsed
        size_t bytes = 0;
    };
    std::unordered_map<std::string, ReadAhead> ahead_;  // by path; waited for when dropped
    size_t aheadBytes_ = 0;
    std::vector<std::unique_ptr<json>> docs_;
    std::vector<std::unique_ptr<Scope>> scopes_;
    std::vector<PendingField> pending_;
    std::vector<std::function<void()>> afterFields_;
    std::vector<std::pair<Object*, std::unique_ptr<LazyInclude>>> lazy_;
    std::vector<std::string> stack_;
    PendingField* current_ = nullptr;
    int depth_ = 0;
    int includes_ = 0;
    size_t loadBytes_ = 0;
};

void ReadSceneFile(const std::string& path, Scene& scene, const std::string& contentRoot) {
    std::make_shared<SceneReader>(scene, contentRoot)->readFile(path);
}

void ReadSceneText(const std::string& text, const std::string& fileName, Scene& scene,
                   const std::string& contentRoot) {
    std::make_shared<SceneReader>(scene, contentRoot)->readText(text, fileName);
}

}  // namespace eng
