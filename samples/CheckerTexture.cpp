// CheckerTexture: the sample's texture, a checker of cream tiles and tiles coloured by row, as a PNG.
// Each row of tiles has its own colour, so the way the texture runs on the model is plain to see.
#include "samples/CheckerTexture.h"

#include <OpenImageIO/imageio.h>

namespace {

constexpr unsigned char kCream[3] = {240, 232, 210};
constexpr unsigned char kRowColours[8][3] = {
    {204, 40, 40}, {230, 120, 30}, {225, 190, 30}, {60, 160, 60},
    {30, 160, 170}, {40, 80, 200}, {120, 60, 180}, {200, 50, 140},
};

}  // namespace

std::vector<unsigned char> CheckerPixels(int size, int tiles) {
    if (size <= 0 || tiles <= 0) return {};
    std::vector<unsigned char> pixels(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        const int tileY = y * tiles / size;
        for (int x = 0; x < size; ++x) {
            const int tileX = x * tiles / size;
            const unsigned char* colour = ((tileX + tileY) % 2 == 0) ? kRowColours[tileY % 8] : kCream;
            unsigned char* p = &pixels[(static_cast<size_t>(y) * size + x) * 3];
            p[0] = colour[0];
            p[1] = colour[1];
            p[2] = colour[2];
        }
    }
    return pixels;
}

bool WriteCheckerTexture(const std::string& path, int size, int tiles, std::string* error) {
    const std::vector<unsigned char> pixels = CheckerPixels(size, tiles);
    if (pixels.empty()) {
        *error = "texture size and tile count must be positive";
        return false;
    }
    auto out = OIIO::ImageOutput::create(path);
    if (!out) {
        *error = "no image writer for " + path + ": " + OIIO::geterror();
        return false;
    }
    OIIO::ImageSpec spec(size, size, 3, OIIO::TypeDesc::UINT8);
    if (!out->open(path, spec) || !out->write_image(OIIO::TypeDesc::UINT8, pixels.data()) || !out->close()) {
        *error = "cannot write " + path + ": " + out->geterror();
        return false;
    }
    return true;
}
