/*
 * Filters addresses before they reach the device's browser and keeps a history of the outcome.
 * Open puts each address through IsWebAddress, files it under refused_ or opened_, and turns to
 * SDL only when launch_ is on. An address enters opened_ before a launch is tried, so a failed
 * launch returns false yet leaves it listed there.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL.h>

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"

namespace eng {

namespace {

// What a refused address looks like in the log: printable ASCII only, at most 120 characters.
std::string Printable(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // Tested before a character is added, so 120 characters pass uncut and a 121st is replaced
        // by the dots.
        if (out.size() >= 120) {
            out += "...";
            break;
        }
        out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    }
    return out;
}

// `prefix` must be lower case, since only `s` is lowered before comparing.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= s.size() || std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    return true;
}

}  // namespace

UrlOpener::UrlOpener(App&) {}

bool UrlOpener::IsWebAddress(const std::string& url) {
    if (url.empty() || url.size() > kMaxLength) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;  // spaces, control and non-ASCII characters
    size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    size_t hostEnd = url.find_first_of("/?#", rest);
    std::string authority =
        url.substr(rest, hostEnd == std::string::npos ? url.npos : hostEnd - rest);
    // A user part ("http://a@b") hides the real host from a reader: refused.
    if (authority.empty() || authority.find('@') != std::string::npos) return false;
    return authority[0] != ':';
}

bool UrlOpener::Open(const std::string& url) {
    if (!IsWebAddress(url)) {
        refused_.push_back(Printable(url));
        Log::Warning("UrlOpener: refused to open \"" + Printable(url) +
                     "\" (only http and https addresses open)");
        return false;
    }
    opened_.push_back(url);
    if (!launch_) {
        Log::Info("UrlOpener: " + url);
        return true;
    }
    if (!SdlLibrary::Load()) return false;  // its warning says what is off
    if (Sdl().SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("UrlOpener: the device could not open " + url + " (" + Sdl().SDL_GetError() +
                     ")");
        return false;
    }
    Log::Info("UrlOpener: opened " + url);
    return true;
}

}  // namespace eng
