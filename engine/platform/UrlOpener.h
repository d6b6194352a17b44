#pragma once
// Opens web addresses for the game (store page, catalogue links). Only http and https addresses
// are accepted; anything else is refused with a log line. In a window run the address goes to
// the system's browser through SDL_OpenURL, which starts no shell; in headless runs and tests
// (the default) it is only recorded, so nothing leaves the machine.
//
//   auto& urls = app.Get<eng::UrlOpener>();
//   urls.Open("https://example.com/page?id=1");
#include <string>
#include <vector>

#include "engine/core/App.h"

namespace eng {

class UrlOpener {
public:
    enum class Result { Opened, Recorded, Refused, Failed };

    explicit UrlOpener(App& app);

    Result Open(const std::string& url);

    // http:// or https:// (any letter case) followed by a host, and no spaces or control
    // characters anywhere.
    static bool IsWebAddress(const std::string& url);

    // Window runs hand accepted addresses to the system's browser.
    void setUseSystemBrowser(bool on) { useSystemBrowser_ = on; }
    bool usesSystemBrowser() const { return useSystemBrowser_; }

    // Every accepted address, in order, whether handed on or only recorded.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    bool useSystemBrowser_ = false;
    std::vector<std::string> opened_;
};

}  // namespace eng
