#include "engine/platform/UrlOpener.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/Log.h"

namespace eng {

UrlOpener::UrlOpener(App&) {}

static bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool UrlOpener::IsWebAddress(const std::string& url) {
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // A host must follow: not empty, and not starting with a path, query or fragment.
    if (hostStart >= url.size()) return false;
    char first = url[hostStart];
    return first != '/' && first != '?' && first != '#' && first != '@' && first != ':';
}

UrlOpener::Result UrlOpener::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("url opener: refused an address that is not http or https");
        return Result::Refused;
    }
    opened_.push_back(url);
    if (!useSystemBrowser_) {
        Log::Info("url opener: recorded " + url);
        return Result::Recorded;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning(std::string("url opener: the browser could not be started: ") +
                     SDL_GetError());
        return Result::Failed;
    }
    Log::Info("url opener: opened " + url);
    return Result::Opened;
}

}  // namespace eng
