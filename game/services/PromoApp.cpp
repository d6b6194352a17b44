/*
 * Setup fills a fresh entry with its picture and link and wires the click; OnDestroy gives the
 * texture back.
 */
#include "game/services/PromoApp.h"

#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"

ENG_COMPONENT(PromoApp)

void PromoApp::Reflect(eng::TypeBuilder<PromoApp>& t) {
    t.field("_image", &PromoApp::_image)
        .field("_url", &PromoApp::_url)
        .method("OnClick", &PromoApp::OnClick);
}

void PromoApp::Setup(eng::TextureHandle sprite, std::string url) {
    _url = std::move(url);
    // The previous texture is freed unless the same handle comes in again, which would destroy the
    // picture about to be shown.
    if (texture_ && !(texture_ == sprite))
        if (auto* renderer = eng::App::current().Find<eng::Renderer>())
            renderer->DestroyTexture(texture_);
    texture_ = sprite;
    if (_image) _image->texture = sprite;
    if (auto* button = GetComponent<eng::Button>())
        button->onClick.AddListener([this] { OnClick(); });
}

void PromoApp::OnClick() {
    eng::App::current().Get<eng::UrlOpener>().Open(_url);
}

void PromoApp::OnDestroy() {
    if (!texture_) return;
    // The image lets go of the handle before the texture is destroyed, but a picture set by
    // someone else stays.
    if (_image && _image->texture == texture_) _image->texture = {};
    if (auto* renderer = eng::App::current().Find<eng::Renderer>())
        renderer->DestroyTexture(texture_);
    texture_ = {};
}
