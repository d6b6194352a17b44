#pragma once
// Scenes own their objects; the scene manager replaces the running scene by name or build index.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

// A scene file could not be read. The message names the file, the object path and the field.
struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Scene {
public:
    explicit Scene(std::string name = "", int buildIndex = -1)
        : name_(std::move(name)), buildIndex_(buildIndex) {}
    ~Scene();
    const std::string& name() const { return name_; }
    int buildIndex() const { return buildIndex_; }

    // Root objects in creation order.
    std::vector<Object*> roots() const;
    Object* Find(const std::string& path) const;
    const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
    size_t objectCount() const { return objects_.size(); }

    // Engine bookkeeping.
    Object* adopt(std::unique_ptr<Object> obj);
    std::unique_ptr<Object> release(Object* obj);
    void setName(std::string n) { name_ = std::move(n); }
    void setBuildIndex(int i) { buildIndex_ = i; }

private:
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Object>> objects_;
};

class AsyncOperation {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

private:
    friend class SceneManager;
    float progress_ = 0;
    bool done_ = false;
};

class SceneManager {
public:
    explicit SceneManager(App& app) : app_(app) {}
    // Replaces the running scene at the start of the next frame.
    void LoadScene(const std::string& name);
    void LoadScene(int buildIndex);
    // Loads over a few frames, reporting progress 0..1; replaces the scene when done.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    Scene& activeScene() { return *active_; }
    // The scene holding objects that survive scene loads.
    Scene& persistentScene() { return *persistent_; }

    // Scene-loaded notification: receives the loaded scene and the load mode (always 0, single).
    int SubscribeLoaded(std::function<void(Scene&, int)> handler);
    void UnsubscribeLoaded(int id);

    // Names by build index, read from content/build.json.
    const std::vector<std::string>& buildList();
    // Why content/build.json could not be read (the list is then empty); empty when it was read
    // or is missing.
    const std::string& buildListError();
    std::string sceneFile(const std::string& name) const;
    bool sceneExists(const std::string& name) const;

    // Loads at once, replacing the running scene (tests, program start). Throws SceneError and
    // leaves the running scene untouched when the file is bad.
    void LoadNow(const std::string& name);
    // Same, from JSON text; `fileName` names it in errors and resolves its includes.
    void LoadFromText(const std::string& json, const std::string& fileName = "<text>",
                      const std::string& sceneName = "Test");

    // Frame driver hook: performs a pending load.
    void processPending(float dt);
    bool hasPending() const { return !pendingName_.empty(); }
    int loadCount() const { return loadCount_; }

private:
    friend class App;
    void replaceWith(std::unique_ptr<Scene> next);
    void notifyLoaded();

    App& app_;
    std::unique_ptr<Scene> active_ = std::make_unique<Scene>("Empty");
    std::unique_ptr<Scene> persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
    std::vector<std::string> buildList_;
    bool buildListRead_ = false;
    std::string buildListError_;
    std::string pendingName_;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    int pendingFrames_ = 0;
    int loadCount_ = 0;
    struct Sub {
        int id;
        std::function<void(Scene&, int)> fn;
    };
    std::vector<Sub> subs_;
    int nextSub_ = 1;
};

// Reads a scene file (with its includes) into `scene`, creating objects inactive-then-activated
// by the caller. Throws SceneError naming the file, object path and field.
void ReadSceneFile(const std::string& path, Scene& scene, const std::string& contentRoot);
void ReadSceneText(const std::string& json, const std::string& fileName, Scene& scene,
                   const std::string& contentRoot);

}  // namespace eng
