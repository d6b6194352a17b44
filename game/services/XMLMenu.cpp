/*
 * Start launches FetchCatalogue, which downloads the XML, starts ProcessXML and waits until
 * processing_ falls. ProcessXML takes the entries in order, downloading and decoding one picture
 * before it builds that button, so the menu fills up gradually. Both routines share one time
 * budget and the single download_ slot. Failures end in MoveOn, which cancels the current download
 * and loads the next scene.
 */
#include "game/services/XMLMenu.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Store.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/PngImage.h"
#include "engine/platform/Xml.h"
#include "engine/render/Renderer.h"
#include "game/services/PromoApp.h"

ENG_COMPONENT(XMLMenu)

namespace {

// Addresses in a catalogue are often written on lines of their own.
std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    // Blank text gives an empty address.
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// A steady clock keeps the budget independent of game time and of changes to the system clock.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void XMLMenu::Reflect(eng::TypeBuilder<XMLMenu>& t) {
    t.field("_link", &XMLMenu::_link)
        .field("_promoButton", &XMLMenu::_promoButton)
        .field("_parent", &XMLMenu::_parent)
        .field("_menuadd", &XMLMenu::_menuadd)
        .field("_closemenuadbutton", &XMLMenu::_closemenuadbutton)
        .field("_downloadBudget", &XMLMenu::_downloadBudget)
        .method("closemenuad", &XMLMenu::closemenuad);
}

std::string XMLMenu::CleanText(const std::string& text, size_t maxLength) {
    std::string out;
    for (unsigned char c : text) {
        // The limit counts bytes kept; dropped control characters do not use it up.
        if (out.size() >= maxLength) break;
        if (c < 0x20 || c == 0x7f) continue;  // control characters, line breaks included
        out += static_cast<char>(c);
    }
    // Do not leave half a UTF-8 character at the cut.
    size_t end = out.size();
    // Step back over continuation bytes to the lead byte, then compare the length it announces
    // with the bytes present. With a limit of 4, "abc" plus a two-byte character leaves one of its
    // bytes: 1 is less than 2, so the text is cut to "abc".
    size_t i = end;
    while (i > 0 && (static_cast<unsigned char>(out[i - 1]) & 0xC0) == 0x80)
        --i;
    if (i > 0 && (static_cast<unsigned char>(out[i - 1]) & 0x80)) {
        unsigned char lead = static_cast<unsigned char>(out[i - 1]);
        size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (end - (i - 1) < need) out.resize(i - 1);
    }
    return out;
}

void XMLMenu::Start() {
    startedAt_ = SteadySeconds();
    StartRoutine(FetchCatalogue());
}

bool XMLMenu::budgetLeft() const {
    return SteadySeconds() - startedAt_ < _downloadBudget;
}

std::shared_ptr<eng::HttpRequest> XMLMenu::Download(const std::string& url, size_t maxBytes) {
    auto& client = eng::App::current().Get<eng::HttpClient>();
    eng::HttpLimits limits = client.defaultLimits();
    // The smaller cap wins, so a caller can tighten the client's limit but not raise it.
    limits.maxBytes = std::min(limits.maxBytes, maxBytes);
    download_ = client.Get(url, limits);
    return download_;
}

void XMLMenu::MoveOn() {
    if (download_) download_->Cancel();
    download_.reset();
    // Tells FetchCatalogue, which may still be waiting, that the menu was left and not filled.
    movedOn_ = true;
    eng::App::current().scenes().LoadScene(1);
}

eng::Routine XMLMenu::FetchCatalogue() {
    std::string address = Trimmed(eng::Prefs::GetString(kCatalogueSetting, _link));
    auto request = Download(address, kMaxCatalogueBytes);
    // The lambda holds its own reference to the request, so resetting download_ in MoveOn or
    // OnDisable does not pull it away. The wait ends on completion or when the budget runs out,
    // whichever is first.
    eng::WaitUntil fetched([this, request] { return request->isDone() || !budgetLeft(); });
    co_await fetched;
    if (!request->ok()) {
        eng::Log::Error("error");
        MoveOn();
        co_return;
    }
    std::string text = request->body();
    download_.reset();
    // Set before the routine starts, or the wait below could end at once. ProcessXML must clear it
    // on each way out, or this routine would wait forever.
    processing_ = true;
    StartRoutine(ProcessXML(std::move(text)));
    eng::WaitUntil processed([this] { return !processing_; });
    co_await processed;
    if (!movedOn_) eng::Log::Info("Loading Menu Ad");
}

eng::Routine XMLMenu::ProcessXML(std::string text) {
    eng::XmlDocument doc;
    if (!doc.Parse(text)) {
        eng::Log::Error("XMLMenu: the catalogue is not well-formed XML (" + CleanText(doc.error()) +
                        ")");
        // MoveOn comes before the flag is cleared, so movedOn_ is already set when FetchCatalogue
        // resumes. The other early exits keep this order.
        MoveOn();
        processing_ = false;
        co_return;
    }
    std::vector<eng::XmlNode> entries = doc.Select("//apps/app");
    if (entries.empty()) {
        eng::Log::Error("XMLMenu: the catalogue lists no app");
        MoveOn();
        processing_ = false;
        co_return;
    }
    int number = 0;
    for (const eng::XmlNode& entry : entries) {
        ++number;
        // The children are read by position, not by name: link, picture, flag. A missing one makes
        // those after it empty, so testing the flag covers all three.
        eng::XmlNode link = entry.firstChild();
        eng::XmlNode picture = link ? link.nextSibling() : eng::XmlNode();
        eng::XmlNode flag = picture ? picture.nextSibling() : eng::XmlNode();
        if (!flag) {
            eng::Log::Error("XMLMenu: catalogue entry " + std::to_string(number) +
                            " has fewer than three child nodes");
            MoveOn();
            processing_ = false;
            co_return;
        }
        std::string show = flag.innerText();
        eng::Log::Error("menuadnum" + CleanText(show));
        // Any text other than exactly "1" ends the whole menu, even if earlier entries are already
        // on screen.
        if (show != "1") {
            MoveOn();
            processing_ = false;
            co_return;
        }

        auto request = Download(Trimmed(picture.innerText()), kMaxIconBytes);
        eng::WaitUntil fetched([this, request] { return request->isDone() || !budgetLeft(); });
        co_await fetched;
        eng::DecodedImage image;
        std::string why;
        // The body is decoded only after a successful download. One bad picture ends the menu
        // instead of skipping its entry.
        if (!request->ok() || !eng::DecodePng(request->body(), kMaxIconSide, image, why)) {
            eng::Log::Error("error");
            MoveOn();
            processing_ = false;
            co_return;
        }
        download_.reset();
        auto& renderer = eng::App::current().Get<eng::Renderer>();
        // From here the texture needs an owner: Setup hands it to the PromoApp, and the branches
        // without one destroy it.
        eng::TextureHandle sprite =
            renderer.CreateTexture(image.width, image.height, image.rgba.data());

        // Each entry starts its own timer, so the first one decides when the close button appears;
        // later ones switch it on again.
        StartRoutine(CallClosebutton());
        if (_menuadd) _menuadd->SetActive(true);
        if (_promoButton && _parent) {
            eng::Object* button = eng::Instantiate(*_promoButton, _parent.get());
            button->setName("App" + std::to_string(number));  // scripts reach it by its number
            button->SetActive(true);
            if (auto* app = button->GetComponent<PromoApp>())
                app->Setup(sprite, Trimmed(link.innerText()));
            else
                renderer.DestroyTexture(sprite);
        } else {
            renderer.DestroyTexture(sprite);
        }
    }
    processing_ = false;
}

eng::Routine XMLMenu::CallClosebutton() {
    co_await eng::WaitForSeconds(4.0f);
    if (_closemenuadbutton) _closemenuadbutton->SetActive(true);
}

// Closing may happen while later pictures are still loading; MoveOn cancels the current one.
void XMLMenu::closemenuad() {
    if (_menuadd) _menuadd->SetActive(false);
    MoveOn();
}

void XMLMenu::OnDisable() {
    // Downloads still running stop with the menu.
    if (download_) download_->Cancel();
    download_.reset();
}
