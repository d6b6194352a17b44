/*
 * Turns strings into white RGBA pixels and measures them, through one shared rasterizer that owns
 * the open fonts. Measure and Render both convert the wanted line height to a point size and ask
 * Impl::font for a face. That call runs the one-time setup in init, then opens the face or takes
 * it from the cache. A missing font or library shows up as a null face, which Measure answers with
 * a zero size and Render with false.
 */
#include "engine/ui/UiText.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "engine/core/ContentFile.h"
#include "engine/core/Log.h"
#include "engine/core/SdlLibrary.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {

bool IsFile(const std::string& p) {
    return !p.empty() && ContentFileExists(p);
}

// The bold face beside the regular one, or empty (then the regular face is emboldened).
std::string FindBold(const std::string& regular) {
    if (regular.empty()) return {};
    // Names are tried in order beside the regular file: "Sans.ttf" looks for "Sans-Bold.ttf", then
    // "SansBold.ttf", then the fixed fallback name.
    std::filesystem::path p(regular);
    std::string stem = p.stem().string();
    for (const std::string& name :
         {stem + "-Bold.ttf", stem + "Bold.ttf", std::string("DejaVuSans-Bold.ttf")}) {
        std::string candidate = (p.parent_path() / name).string();
        if (IsFile(candidate)) return candidate;
    }
    return {};
}

// Keeps empty lines, so the result has one entry more than there are newlines: "a\n\nb" gives "a",
// "", "b", and an empty string gives one empty line.
std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = s.find('\n', start);
        lines.push_back(s.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace

struct TextRasterizer::Impl {
    bool tried = false;
    bool ttf = false;
    std::string regular, bold;
    // Keyed by clamped point size, bold and outline, because style and outline are set on the font
    // object itself. A null entry records a face that failed to open.
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts;

    bool init() {
        if (tried) return ttf && !regular.empty();
        // Set before any work, so a failed setup is neither repeated nor warned about again on
        // later calls.
        tried = true;
        regular = FindFontFile();
        bold = FindBold(regular);
        if (regular.empty()) {
            Log::Warning("interface text: no font found (set LATCHWORKS_FONT to a .ttf file)");
            return false;
        }
        // Each warns where it is missing.
        const FontLibrary* library = SdlLibrary::Load() ? FontLibrary::Load() : nullptr;
        ttf = library && library->TTF_Init() == 0;
        if (library && !ttf)
            Log::Warning(std::string("interface text: font library failed: ") +
                         Sdl().SDL_GetError());
        return ttf;
    }

    TTF_Font* font(int px, bool wantBold, int outline) {
        if (!init()) return nullptr;
        px = std::clamp(px, 4, 512);
        auto key = std::make_tuple(px, wantBold, outline);
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second;
        const std::string& path = wantBold && !bold.empty() ? bold : regular;
        // The 1 hands the stream to SDL_ttf, which closes it along with the font.
        TTF_Font* f = Ttf().TTF_OpenFontRW(OpenContentStream(path), 1, px);
        if (f) {
            if (wantBold && bold.empty()) Ttf().TTF_SetFontStyle(f, TTF_STYLE_BOLD);
            if (outline > 0) Ttf().TTF_SetFontOutline(f, outline);
            Ttf().TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        } else {
            Log::Warning("interface text: cannot open " + path + ": " + Sdl().SDL_GetError());
        }
        // Failures are stored too, so a bad file is opened and reported once per key, not on each
        // call.
        fonts[key] = f;
        return f;
    }

    ~Impl() {
        // Fonts have to be closed before TTF_Quit shuts the library down.
        for (auto& [k, f] : fonts)
            if (f) Ttf().TTF_CloseFont(f);
        if (ttf) Ttf().TTF_Quit();
    }
};

TextRasterizer& TextRasterizer::Shared() {
    static TextRasterizer r;
    return r;
}

TextRasterizer::TextRasterizer() : impl_(new Impl) {}
TextRasterizer::~TextRasterizer() {
    delete impl_;
}

bool TextRasterizer::available() {
    return impl_->init();
}

// Pixel size means the line height the caller asked for; the font's point size is close to it.
static int PointSizeFor(float pixelSize) {
    // A line height of 24 gives 24 * 0.86 = 20.64, rounded to 21 points; tiny sizes stop at 4.
    return std::max(4, static_cast<int>(std::lround(pixelSize * 0.86f)));
}

Vec2 TextRasterizer::Measure(const std::string& text, float pixelSize, bool bold) {
    TTF_Font* f = impl_->font(PointSizeFor(pixelSize), bold, 0);
    if (!f || text.empty()) return {0, 0};
    auto lines = SplitLines(text);
    int w = 0;
    for (auto& l : lines) {
        int lw = 0, lh = 0;
        // An empty line adds nothing to the width but still counts in the height below.
        if (!l.empty() && Ttf().TTF_SizeUTF8(f, l.c_str(), &lw, &lh) == 0) w = std::max(w, lw);
    }
    return {static_cast<float>(w),
            static_cast<float>(Ttf().TTF_FontLineSkip(f) * static_cast<int>(lines.size()))};
}

bool TextRasterizer::Render(const std::string& text, int pixelSize, bool bold, int outline,
                            int align, int wrapWidth, Bitmap& out) {
    TTF_Font* f = impl_->font(PointSizeFor(static_cast<float>(pixelSize)), bold, outline);
    if (!f || text.empty()) return false;
    // The cached font keeps its alignment between calls, so it is set again before each render.
    Ttf().TTF_SetFontWrappedAlign(f, align == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                     : align == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = Ttf().TTF_RenderUTF8_Blended_Wrapped(
        f, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth)));
    if (!s) return false;
    SDL_Surface* rgba = Sdl().SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    Sdl().SDL_FreeSurface(s);
    if (!rgba) return false;
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    Sdl().SDL_LockSurface(rgba);
    // Copied row by row because a surface's pitch may be wider than its pixels, while the bitmap
    // is tightly packed.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(out.width) * 4,
                    static_cast<const uint8_t*>(rgba->pixels) +
                        static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(out.width) * 4);
    Sdl().SDL_UnlockSurface(rgba);
    Sdl().SDL_FreeSurface(rgba);
    return true;
}

}  // namespace eng
