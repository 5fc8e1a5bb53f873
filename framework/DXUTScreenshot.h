// The -screenshot switch: the back buffer of the last rendered frame, written as an image file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads the current GL back buffer (width x height, RGB, rows top to bottom).
std::vector<std::uint8_t> DXUTReadBackBuffer(int width, int height);
// Writes RGB pixels (rows top to bottom) with OpenImageIO; false when the file cannot be written.
bool DXUTWriteImage(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);
