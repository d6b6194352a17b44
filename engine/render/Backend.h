#pragma once
// Engine-internal: what the painter needs from the device side. Implemented by the renderer.
#include <cstdint>

#include "engine/render/Painter.h"

namespace eng {

struct Glyph {
    TextureHandle texture;
    Rect uv;          // in the glyph atlas, 0..1
    float width = 0;  // pixels at the atlas size
    float height = 0;
    float advance = 0;
    bool valid = false;
};

struct Painter::Backend {
    virtual ~Backend() = default;
    virtual void submit(TextureHandle texture, Blend blend, const Vertex* vertices, int vertexCount,
                        const int* indices, int indexCount) = 0;
    // Null: no clip.
    virtual void setClip(const Rect* clip) = 0;
    // Redirects drawing into a cleared layer the size of the output; false when unsupported.
    virtual bool beginLayer() = 0;
    // Back to the output; lays the layer over it at `opacity`.
    virtual void endLayer(float opacity) = 0;
    // Back to the output; hands the layer over as a texture.
    virtual TextureHandle endLayerAsTexture() = 0;
    // The shape atlas: a solid white block and a soft round dot.
    virtual TextureHandle shapeAtlas() const = 0;
    virtual Vec2 solidUv() const = 0;
    virtual Rect dotUv() const = 0;
    // Text: the atlas size used for `pixelSize`, a glyph at that size, line height.
    virtual bool hasFont() const = 0;
    virtual int fontBucket(float pixelSize) const = 0;
    virtual const Glyph& glyph(uint32_t codepoint, int bucket) = 0;
    virtual float lineHeight(int bucket) const = 0;
};

}  // namespace eng
