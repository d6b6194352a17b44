#pragma once
// One entry of the cross-promotion menu: a button showing a promoted app's picture that opens
// the app's link when tapped. Made from the menu's entry template.
#include <string>

#include "engine/core/App.h"
#include "engine/render/Painter.h"
#include "engine/ui/Image.h"

class PromoApp : public eng::Component {
public:
    eng::Ref<eng::Image> _image;  // the button's picture, set in the template
    std::string _url;             // the app's link, set by Setup

    // Shows `sprite` (a texture this entry now owns and frees with itself) and opens `url` on a
    // click of the button on the entry's own object.
    void Setup(eng::TextureHandle sprite, std::string url);
    // Opens the link through the URL opener (web addresses only).
    void OnClick();

    void OnDestroy() override;

    static void Reflect(eng::TypeBuilder<PromoApp>& t);

private:
    eng::TextureHandle texture_;
};
