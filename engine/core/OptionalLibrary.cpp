/*
 * Tries file names in turn with dlopen until one loads, then looks functions up in that handle. A
 * lookup opens the library itself when needed, so callers need no set order.
 */
#include "engine/core/OptionalLibrary.h"

#include <dlfcn.h>

#include "engine/core/Log.h"

namespace eng {

OptionalLibrary::OptionalLibrary(const char* feature, std::initializer_list<const char*> fileNames)
    : feature_(feature), fileNames_(fileNames) {}

bool OptionalLibrary::Open() {
    if (tried_) return handle_ != nullptr;
    // Set before the attempt, so a failure is remembered too: later calls neither search nor warn
    // again.
    tried_ = true;
    std::string names, why;
    for (const char* name : fileNames_) {
        // RTLD_NOW makes unresolved functions fail here, while another name can still be tried,
        // not at their first call.
        handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            opened_ = name;
            return true;
        }
        if (names.empty()) {  // the first name is the usual one
            const char* e = dlerror();
            why = e ? e : "not found";
        }
        names += (names.empty() ? "" : " or ") + std::string(name);
    }
    Log::Warning(std::string(feature_) + " off: cannot load " + names + " (" + why + ")");
    return false;
}

void* OptionalLibrary::Function(const char* name) {
    if (!Open()) return nullptr;
    void* f = dlsym(handle_, name);
    if (!f)
        Log::Warning(std::string(feature_) + " off: " + opened_ + " has no " + name +
                     " (too old a version?)");
    return f;
}

}  // namespace eng
