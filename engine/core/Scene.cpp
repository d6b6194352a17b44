/*
 * Keeps the objects of a scene and swaps the running scene for another. LoadScene and
 * LoadSceneAsync leave the active scene alone and only record a name, which processPending later
 * hands to LoadNow. LoadNow builds the whole new scene before replaceWith touches the old one, so
 * a scene that cannot be read leaves the running one in place. replaceWith then destroys the old
 * roots, installs the new scene, activates its roots and calls the subscribers.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/App.h"
#include "engine/core/ContentData.h"
#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"

namespace eng {

// ---------------- Scene ----------------

Scene::~Scene() = default;

Object* Scene::adopt(std::unique_ptr<Object> obj) {
    obj->setScene(this);
    // sceneIndex_ must equal the object's position in objects_; release relies on it to find the
    // object without a search.
    obj->sceneIndex_ = objects_.size();
    objects_.push_back(std::move(obj));
    return objects_.back().get();
}

std::unique_ptr<Object> Scene::release(Object* obj) {
    size_t i = obj->sceneIndex_;
    // An object that this scene does not hold fails this test, so nothing else is removed in its
    // place.
    if (i >= objects_.size() || objects_[i].get() != obj) return nullptr;
    std::unique_ptr<Object> out = std::move(objects_[i]);
    // The last object fills the gap, so removal costs the same at any size. Releasing index 1 of 5
    // moves the object at index 4 to index 1 and shortens the list to 4.
    if (i + 1 != objects_.size()) {
        objects_[i] = std::move(objects_.back());
        objects_[i]->sceneIndex_ = i;
    }
    objects_.pop_back();
    out->setScene(nullptr);
    return out;
}

std::vector<Object*> Scene::roots() const {
    std::vector<Object*> out;
    for (auto& o : objects_)
        if (!o->transform().parent() && !o->destroyed()) out.push_back(o.get());
    // release reorders objects_, so creation order has to be restored here.
    std::sort(out.begin(), out.end(),
              [](Object* a, Object* b) { return a->creationSeq() < b->creationSeq(); });
    return out;
}

Object* Scene::Find(const std::string& path) const {
    // "A/B/C" splits into "A" and "B/C"; a path without a slash leaves the rest empty.
    std::string first = path.substr(0, path.find('/'));
    std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
    for (Object* r : roots())
        if (r->name() == first) {
            if (rest.empty()) return r;
            // Roots may share a name, so a root without the wanted child does not end the search.
            if (Object* o = r->FindChild(rest)) return o;
        }
    return nullptr;
}

// ---------------- SceneManager ----------------

void SceneManager::LoadScene(const std::string& name) {
    pendingName_ = name;
    // Without an operation, processPending loads on its next call instead of counting frames
    // first.
    pendingAsync_.reset();
}

void SceneManager::LoadScene(int buildIndex) {
    auto& list = buildList();
    if (buildIndex < 0 || static_cast<size_t>(buildIndex) >= list.size()) {
        Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
        return;
    }
    LoadScene(list[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    // A second request for the same scene while one is pending joins it.
    if (pendingAsync_ && pendingName_ == name) return pendingAsync_;
    pendingName_ = name;
    pendingAsync_ = std::make_shared<AsyncOperation>();
    pendingFrames_ = 0;
    return pendingAsync_;
}

int SceneManager::SubscribeLoaded(std::function<void(Scene&, int)> handler) {
    subs_.push_back({nextSub_, std::move(handler)});
    return nextSub_++;
}

void SceneManager::UnsubscribeLoaded(int id) {
    subs_.erase(
        std::remove_if(subs_.begin(), subs_.end(), [id](const Sub& s) { return s.id == id; }),
        subs_.end());
}

const std::vector<std::string>& SceneManager::buildList() {
    if (!buildListRead_) {
        // Set before the read, so a broken file is read and logged once, not on every call.
        buildListRead_ = true;
        // A missing list is allowed (a content folder of one scene); a broken one is an error.
        const std::string path = app_.contentRoot() + "/build.json";
        std::error_code ec;
        if (ContentFileExists(path) || std::filesystem::exists(path, ec)) {
            std::string text, error;
            try {
                if (!ReadContentFile(path, text, error)) throw std::runtime_error(error);
                auto j = ParseContentJson(text);
                // The JSON library's assignment takes its argument by value, so the inner list is
                // copied before its parent is overwritten.
                if (j.is_object() && j.contains("scenes")) j = j.at("scenes");
                if (!j.is_array())
                    throw std::runtime_error(
                        "expected a list of scene names or {\"scenes\": [...]}");
                for (size_t i = 0; i < j.size(); ++i) {
                    std::string problem = j[i].is_string()
                                              ? ContentPathProblem(j[i].get<std::string>())
                                              : "not a string";
                    if (!problem.empty())
                        throw std::runtime_error("scene " + std::to_string(i) + ": " + problem);
                    buildList_.push_back(j[i].get<std::string>());
                }
            } catch (const std::exception& e) {
                // Names ahead of the faulty entry are already stored; dropping them keeps the list
                // all or nothing.
                buildList_.clear();
                buildListError_ = std::string("build.json: ") + e.what();
                Log::Error(buildListError_);
            }
        }
    }
    return buildList_;
}

std::string SceneManager::sceneFile(const std::string& name) const {
    const std::string& folder = app_.sceneFolder();
    return (folder.empty() ? app_.contentRoot() + "/scenes" : folder) + "/" + name + ".json";
}

bool SceneManager::sceneExists(const std::string& name) const {
    return ContentPathProblem(name).empty() && ContentFileExists(sceneFile(name));
}

const std::string& SceneManager::buildListError() {
    buildList();
    return buildListError_;
}

void SceneManager::LoadNow(const std::string& name) {
    if (std::string problem = ContentPathProblem(name); !problem.empty())
        throw SceneError("scene name " + Excerpt(name) + " is " + problem);
    // Whatever can throw works on `next`, which is discarded on failure while active_ stays as it
    // was.
    auto next = std::make_unique<Scene>(name);
    ReadSceneFile(sceneFile(name), *next, app_.contentRoot());
    auto& list = buildList();
    auto it = std::find(list.begin(), list.end(), name);
    next->setBuildIndex(it == list.end() ? -1 : static_cast<int>(it - list.begin()));
    replaceWith(std::move(next));
}

void SceneManager::LoadFromText(const std::string& json, const std::string& fileName,
                                const std::string& sceneName) {
    auto next = std::make_unique<Scene>(sceneName);
    ReadSceneText(json, fileName, *next, app_.contentRoot());
    replaceWith(std::move(next));
}

void SceneManager::processPending(float) {
    if (pendingName_.empty()) return;
    if (pendingAsync_) {
        // Report progress over a few frames so that loading pages can show it.
        ++pendingFrames_;
        constexpr int kFrames = 6;
        // With six frames, the first five calls report 0.15, 0.30, 0.45, 0.60 and 0.75, and the
        // sixth loads.
        if (pendingFrames_ < kFrames) {
            pendingAsync_->progress_ = std::min(0.9f, 0.9f * pendingFrames_ / kFrames);
            return;
        }
    }
    // The request is cleared before loading, so one made by a subscriber during the load survives
    // for the next call.
    std::string name = std::move(pendingName_);
    pendingName_.clear();
    auto op = std::move(pendingAsync_);
    pendingAsync_.reset();
    try {
        LoadNow(name);
    } catch (const SceneError& e) {
        Log::Error(std::string("scene \"") + name + "\" not loaded: " + e.what());
    }
    if (op) {
        // Set after a failed load too: done means that the attempt has ended, and code polling it
        // does not wait forever.
        op->progress_ = 1;
        op->done_ = true;
    }
}

void SceneManager::replaceWith(std::unique_ptr<Scene> next) {
    app_.beforeSceneUnload();
    // Tear down the running scene: every object deactivated, then destroyed.
    for (Object* root : active_->roots())
        app_.destroyNow(root);
    // Must come before the assignment below, which frees the old scene.
    app_.purgeScene(*active_);
    active_ = std::move(next);
    ++loadCount_;
    for (Object* root : active_->roots())
        root->refreshActive(true);
    app_.afterSceneLoad();
    notifyLoaded();
}

void SceneManager::notifyLoaded() {
    // Handlers may subscribe or unsubscribe while they run, so the loop walks a copy. The check
    // against subs_ skips handlers removed meanwhile; ones added meanwhile wait for the next load.
    auto subs = subs_;
    for (auto& s : subs) {
        bool still =
            std::any_of(subs_.begin(), subs_.end(), [&](const Sub& x) { return x.id == s.id; });
        if (still) s.fn(*active_, 0);
    }
}

}  // namespace eng
