#pragma once
// The cross-promotion menu of the start scene: fetches a catalogue of other apps (XML), shows
// each listed app as a button with its downloaded picture, and moves on to the scene with build
// index 1 by every way out (the close button, any failure, an entry that switches the menu off).
//
// The catalogue address is the setting "PromoCatalogue" when it is stored, else `_link`. Every
// download is bounded (see HttpClient), pictures are PNG only and at most kMaxIconSide a side,
// and the menu gives up once `_downloadBudget` seconds have passed without all entries shown.
#include <memory>
#include <string>

#include "engine/core/App.h"

namespace eng {
class HttpRequest;
}

class XMLMenu : public eng::Component {
public:
    static constexpr const char* kDefaultCatalogue =
        "https://static.latchworks.games/promo/Apps.xml";
    static constexpr const char* kCatalogueSetting = "PromoCatalogue";
    static constexpr size_t kMaxCatalogueBytes = 64 * 1024;
    static constexpr size_t kMaxIconBytes = 512 * 1024;
    static constexpr int kMaxIconSide = 1024;
    static constexpr size_t kMaxTextLength = 200;  // network text logged or kept

    std::string _link = kDefaultCatalogue;     // address of the catalogue
    eng::Ref<eng::Object> _promoButton;        // template of one entry button (carries a PromoApp)
    eng::Ref<eng::Transform> _parent;          // container of the entry buttons, in catalogue order
    eng::Ref<eng::Object> _menuadd;            // the menu panel, shown with the first entry
    eng::Ref<eng::Object> _closemenuadbutton;  // the close button, shown 4 s after an entry
    float _downloadBudget = 8;                 // real seconds for the catalogue and every picture

    void Start() override;
    // Fetches the catalogue and hands it to ProcessXML.
    eng::Routine FetchCatalogue();
    // Reads the catalogue and builds the entries, fetching one picture at a time.
    eng::Routine ProcessXML(std::string text);
    // Waits 4 s, then shows the close button.
    eng::Routine CallClosebutton();
    // The close button: hides the panel and moves on.
    void closemenuad();

    void OnDisable() override;

    // Network text made safe to log or show: control characters dropped, cut to `maxLength`.
    static std::string CleanText(const std::string& text, size_t maxLength = kMaxTextLength);

    static void Reflect(eng::TypeBuilder<XMLMenu>& t);

private:
    // Starts a download with the given size cap; it is cancelled if the menu goes away.
    std::shared_ptr<eng::HttpRequest> Download(const std::string& url, size_t maxBytes);
    void MoveOn();
    bool budgetLeft() const;

    std::shared_ptr<eng::HttpRequest> download_;
    double startedAt_ = 0;  // steady seconds
    bool processing_ = false;
    bool movedOn_ = false;
};
