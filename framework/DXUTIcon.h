// The program's icon, drawn at 16, 32 and 48 pixels: a jointed limb, three joints and two bones, on a
// rounded blue-grey tile.
#pragma once
#include <cstdint>
#include <vector>

struct SDL_Window;

// size x size pixels, rows top to bottom, each 0xAARRGGBB (straight alpha).
std::vector<std::uint32_t> DXUTDrawIcon(int size);
// Gives the window the icon: its largest size through SDL, and all three sizes to the X window
// manager where the window is an X11 one.
void DXUTSetWindowIcon(SDL_Window* window);
