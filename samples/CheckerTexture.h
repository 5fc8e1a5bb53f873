// CheckerTexture: the sample's texture, a checker of cream tiles and tiles coloured by row, as a PNG.
#pragma once
#include <string>
#include <vector>

// RGB bytes, rows from the top: size x size pixels, tiles x tiles squares.
std::vector<unsigned char> CheckerPixels(int size, int tiles);

// Writes the checker as an 8-bit RGB PNG with OpenImageIO. False (with the reason) when it cannot.
bool WriteCheckerTexture(const std::string& path, int size, int tiles, std::string* error);
