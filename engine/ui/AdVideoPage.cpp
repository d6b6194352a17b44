/*
 * Builds and drives the page laid over the game while a rewarded video plays. Frame polls the ad
 * service on each call: with no video showing it hides the page, otherwise it builds the page on
 * first need, activates it and refreshes the countdown, the bar and the spinning picture. Build
 * must run first because it fills the references Frame works through. The close button only asks
 * the service to end the video; the page itself goes at the next Frame that finds nothing showing.
 */
#include "engine/ui/AdVideoPage.h"

#include <cmath>
#include <string>

#include "engine/platform/AdService.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace eng {

AdVideoPage::AdVideoPage(App& app) : app_(app) {}

bool AdVideoPage::shown() const {
    return page_ && page_->activeInHierarchy();
}

namespace {

// An element under `parent`, `size` canvas units, its centre at `centre` from the parent's
// lower-left corner.
Object* Element(const std::string& name, Transform& parent, Vec2 centre, Vec2 size) {
    Object* o = CreateObject(name, &parent);
    auto* rt = o->AddComponent<RectTransform>();
    rt->setAnchors({0, 0}, {0, 0});
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(centre);
    return o;
}

Image* AddImage(Object& o, const std::string& sprite, Color color) {
    auto* image = o.AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    return image;
}

Text* AddText(Object& o, const std::string& text, float fontSize, bool bold = false) {
    auto* label = o.AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->bold = bold;
    label->outlineWidth = bold ? 4 : 0;
    return label;
}

}  // namespace

void AdVideoPage::Build() {
    Object* root = CreateObject("AdVideoPage");
    DontDestroyOnLoad(root);
    // Stays inactive while the tree is put together; Frame switches it on once Build has returned.
    root->SetActive(false);
    auto* canvas = root->AddComponent<Canvas>();
    canvas->sortingOrder = kSortingOrder;
    root->AddComponent<RectTransform>();
    Transform& r = root->transform();

    // The backdrop takes every press that misses the close button.
    Object* backdrop = Element("Backdrop", r, {540, 960}, {1080, 1920});
    AddImage(*backdrop, "white", {0.02f, 0.02f, 0.06f, 0.94f})->raycastTarget = true;

    // Children of the screen are placed from its own lower-left corner: (480, 360) is halfway
    // across its 960 units and 40 above its middle at 320.
    Object* screen = Element("Screen", r, {540, 1020}, {960, 640});
    AddImage(*screen, "rounded", {0.12f, 0.16f, 0.32f, 1});
    Object* picture = Element("Picture", screen->transform(), {480, 360}, {300, 300});
    AddImage(*picture, "rays", {1.0f, 0.85f, 0.35f, 0.8f});
    Object* play = Element("Play", screen->transform(), {480, 360}, {160, 160});
    AddImage(*play, "play", Color::White());
    Object* title = Element("Title", screen->transform(), {480, 110}, {860, 90});
    AddText(*title, "Rewarded video", 64, true);

    Object* bar = Element("Bar", r, {540, 620}, {800, 40});
    AddImage(*bar, "bar", {1, 1, 1, 0.2f});
    // Same size as the bar and centred on it, so a full fill covers it exactly; Frame shows
    // progress through the fill amount and leaves the rectangle alone.
    Object* fill = Element("Fill", bar->transform(), {400, 20}, {800, 40});
    Image* fillImage = AddImage(*fill, "bar", {1.0f, 0.8f, 0.2f, 1});
    Object* count = Element("Countdown", r, {540, 520}, {900, 80});
    Text* countText = AddText(*count, "", 54);

    // Made after the backdrop, so as a later sibling it draws on top of it.
    Object* close = Element("Close", r, {960, 1800}, {150, 150});
    AddImage(*close, "circle", {0.9f, 0.25f, 0.25f, 1})->raycastTarget = true;
    Object* cross = Element("Cross", close->transform(), {75, 75}, {90, 90});
    AddImage(*cross, "cross", Color::White());
    auto* button = close->AddComponent<Button>();
    // Leaving early forfeits the reward.
    button->onClick.AddListener([this] {
        // Looked up at the press and not captured, so a missing service makes the press do
        // nothing.
        if (auto* ads = app_.Find<AdService>()) ads->CloseVideoNow();
    });
    Object* hint = Element("CloseHint", r, {760, 1800}, {300, 60});
    AddText(*hint, "No reward", 40);

    page_ = root;
    countdown_ = countText;
    progress_ = fillImage;
    picture_ = picture;
}

void AdVideoPage::Frame(float) {
    AdService* ads = app_.Find<AdService>();
    bool showing = ads && ads->isShowing();
    if (!showing) {
        // Hidden and not destroyed, so the next video reuses the same tree.
        if (page_ && page_->activeSelf()) page_->SetActive(false);
        return;
    }
    if (!page_) Build();
    if (!page_->activeSelf()) page_->SetActive(true);
    float left = ads->showTimeLeft();
    float total = ads->showDuration();
    // Rounded up, so 4.2 s left reads "Reward in 5 s" and 0 appears only once no time is left.
    if (countdown_)
        countdown_->setText("Reward in " + std::to_string(static_cast<int>(std::ceil(left))) +
                            " s");
    // Share of the time already played: 4 s left of 10 gives 0.6. A zero duration shows a full bar
    // and avoids the division.
    if (progress_) progress_->setFillAmount(total > 0 ? 1.0f - left / total : 1.0f);
    // The angle comes straight from the app time, 40 degrees a second or one turn in 9 s, so the
    // frame rate does not change the speed.
    if (picture_)
        picture_->transform().setLocalEulerAngles({0, 0, static_cast<float>(app_.time()) * 40});
}

}  // namespace eng
