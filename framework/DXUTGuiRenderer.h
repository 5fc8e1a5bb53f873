// CDXUTGuiRenderer: draws the dialogs' shapes and text with OpenGL, one batch of quads per dialog:
// rounded rectangles (filled or a one-pixel ring) with a vertical colour gradient, and glyphs from a
// font's atlas. The GL state it changes is restored after each batch.
#pragma once
#include <string_view>
#include <vector>

#include "framework/DXUTFont.h"

struct DXUTColor {
    float r = 0, g = 0, b = 0, a = 0;
};

class CDXUTGuiRenderer {
public:
    CDXUTGuiRenderer() = default;
    ~CDXUTGuiRenderer() = default;
    CDXUTGuiRenderer(const CDXUTGuiRenderer&) = delete;
    CDXUTGuiRenderer& operator=(const CDXUTGuiRenderer&) = delete;

    // Both need the GL context current.
    bool Create();
    void Destroy();
    bool IsCreated() const { return program_ != 0; }

    void Begin(int viewportWidth, int viewportHeight);
    void AddRoundedRect(float x, float y, float width, float height, float radius, DXUTColor top, DXUTColor bottom,
                        bool ring);
    // One line of text centred in the rectangle, as a dialog draws a control's caption.
    void AddCenteredText(CDXUTFont& font, std::u16string_view text, float x, float y, float width, float height,
                         DXUTColor color);
    // Draws the batch; font (may be null) is the one whose atlas the text quads use.
    void End(CDXUTFont* font);

private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
        float halfWidth, halfHeight, radius, mode;
    };
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, DXUTColor top,
              DXUTColor bottom, float hw, float hh, float radius, float mode);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0, atlas_ = 0;
    int viewportLocation_ = -1, atlasLocation_ = -1;
    size_t bufferBytes_ = 0;
    int viewportWidth_ = 1, viewportHeight_ = 1;
    std::vector<Vertex> vertices_;
};
