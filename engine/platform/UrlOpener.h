#pragma once
// Opens web addresses in the device's browser: `app.Get<eng::UrlOpener>().Open(url)`. Only
// http and https addresses are opened, and never through a shell (SDL hands the address to the
// desktop's opener as one argument). Until launching is switched on (the window build does it),
// addresses are only recorded, so headless runs and tests open nothing.
#include <string>
#include <vector>

namespace eng {

class App;

class UrlOpener {
public:
    // Longer addresses are refused.
    static constexpr size_t kMaxLength = 2048;

    explicit UrlOpener(App& app);

    // True for an http or https address with a host and no spaces or control characters.
    static bool IsWebAddress(const std::string& url);

    // Opens (or records) `url`. False, with a warning naming the refused address, for anything
    // that is not a web address, or when the device could not open it.
    bool Open(const std::string& url);

    void setLaunchesBrowser(bool on) { launch_ = on; }
    bool launchesBrowser() const { return launch_; }
    // Every address accepted by Open, in order.
    const std::vector<std::string>& opened() const { return opened_; }
    // Refused addresses (cut to a short length), in order.
    const std::vector<std::string>& refused() const { return refused_; }

private:
    bool launch_ = false;
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
};

}  // namespace eng
