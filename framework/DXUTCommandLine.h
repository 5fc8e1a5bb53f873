// The framework's command-line switches: "-name" or "/name", optionally ":value", letter case ignored.
// Window and device switches override what the program requests; the rest steer automated runs.
#pragma once
#include <optional>
#include <string>
#include <vector>

struct DXUTCommandLine {
    std::optional<bool> windowed;       // -windowed (true) or -fullscreen (false)
    std::optional<int> width, height;   // -width:N, -height:N (client size, N > 0)
    std::optional<int> startX, startY;  // -startx:N, -starty:N (window position)
    std::optional<unsigned> adapter;    // -adapter:N
    bool forceHAL = false;              // -forcehal
    bool forceREF = false;              // -forceref
    bool noErrorMsgBoxes = false;       // -noerrormsgboxes: failures go to stderr
    unsigned quitAfterFrame = 0;        // -quitafterframe:N, 0 = never
    std::optional<double> constantFrameTime;  // -constantframetime[:SECONDS], seconds per frame
    std::string screenshot;             // -screenshot:FILE.png, written when quitafterframe ends the run
    std::vector<std::string> files;     // plain arguments, in order
};

// Reads argv[1..]. A "-" argument whose name is no switch is ignored; a "/" argument whose name is no
// switch is a plain argument (an absolute path). Switches with a missing or malformed value are ignored.
DXUTCommandLine DXUTParseCommandLine(int argc, const char* const* argv);
