// quorlin-info: loads one scene with the viewer's loader, without a window, and prints what it gave
// as one JSON document on stdout. Exit code 0 when the load succeeded, 1 when it failed, 2 for bad usage.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "scene/CSceneLoader.h"
#include "system/TextConversion.h"
#include "tools/quorlin-info/SceneInfo.h"

namespace {

void PrintUsage(std::FILE* to) {
    std::fputs(
        "Usage: quorlin-info [--advance SECONDS]... [--stepped-keys] [--geometry] FILE.ma\n"
        "Loads a Maya ASCII scene as the Quorlin viewer does, without opening a window, and prints\n"
        "what it gave as one JSON document on stdout: the load status, every frame of the bone and\n"
        "transform tree (root first, in the order a name search meets them) with its matrices and\n"
        "keys, the meshes with their subsets and bounding boxes, the materials with the texture\n"
        "file each opened (null when none was found; a relative path is relative to\n"
        "sceneDirectory), the bones and the skinning palette, and every file reference with\n"
        "its namespace, where it was found (found: true / false) and its state (loaded, missing,\n"
        "unreadable, cycle, too deep, unloaded, over budget).\n"
        "\n"
        "  --advance SECONDS  move the animation on by SECONDS of real time (the scene's\n"
        "                     framesPerSecond, 48 when the file states no time unit) before\n"
        "                     printing; repeat to move on in several steps (each one call of the\n"
        "                     animation update; none when the load failed)\n"
        "  --stepped-keys     hold each channel at its latest key reached, rotation and\n"
        "                     translation only, instead of evaluating the curves between keys\n"
        "  --geometry         also print every mesh's vertices, indices and triangle attributes\n"
        "  --texture-budget MIB  the decoded size all textures may take together (default 1024);\n"
        "                     a texture that does not fit is dropped with a warning\n"
        "  --help             this text\n"
        "\n"
        "Matrices are 16 numbers, row by row. Numbers read back to the same 32-bit float; a value\n"
        "that is not a finite number (infinite or NaN), which JSON cannot hold, prints as null.\n"
        "Names are printed character for character, each byte of the file one character.\n"
        "\n"
        "Exit status: 0 when the scene loaded, 1 when it did not (the JSON is still printed, with\n"
        "the status, and the reason goes to stderr), 2 for a bad command line.\n",
        to);
}

// Ends the process once everything is printed. The loaded scene's memory (hundreds of megabytes
// for a large scene, in many blocks) goes back with the process instead of block by block, which
// took a twentieth of a large load; sanitizer builds still release it all, so that their leak check
// sees the loader's own release.
int Finish(int code) {
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    return code;
#else
    std::_Exit(code);
#endif
}

int BadUsage(const char* what, const char* arg) {
    std::fprintf(stderr, "quorlin-info: %s%s%s\n", what, arg ? ": " : "", arg ? arg : "");
    std::fputs("Try 'quorlin-info --help'.\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<float> advances;
    std::uint64_t textureBudget = CSceneLoader::kDefaultTextureBudget;
    SceneInfoOptions options;
    const char* file = nullptr;
    bool optionsEnded = false;
    bool steppedKeys = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!optionsEnded && std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::strcmp(arg, "--help") == 0) {
            PrintUsage(stdout);
            return 0;
        } else if (!optionsEnded && std::strcmp(arg, "--stepped-keys") == 0) {
            steppedKeys = true;
        } else if (!optionsEnded && std::strcmp(arg, "--geometry") == 0) {
            options.geometry = true;
        } else if (!optionsEnded && std::strcmp(arg, "--texture-budget") == 0) {
            if (i + 1 >= argc) return BadUsage("--texture-budget needs a number of MiB", nullptr);
            const char* value = argv[++i];
            char* end = nullptr;
            errno = 0;
            const unsigned long long mib = std::strtoull(value, &end, 10);
            if (end == value || *end != '\0' || errno == ERANGE || value[0] == '-' || mib > (1ull << 40))
                return BadUsage("--texture-budget needs a whole number of MiB", value);
            textureBudget = mib << 20;
        } else if (!optionsEnded && std::strcmp(arg, "--advance") == 0) {
            if (i + 1 >= argc) return BadUsage("--advance needs a number of seconds", nullptr);
            const char* value = argv[++i];
            char* end = nullptr;
            errno = 0;
            const double seconds = std::strtod(value, &end);
            if (end == value || *end != '\0' || errno == ERANGE || !std::isfinite(seconds))
                return BadUsage("--advance needs a finite number of seconds", value);
            advances.push_back(static_cast<float>(seconds));
        } else if (!optionsEnded && arg[0] == '-' && arg[1] != '\0') {
            return BadUsage("unknown option", arg);
        } else if (file == nullptr) {
            file = arg;
        } else {
            return BadUsage("only one scene file can be named", arg);
        }
    }
    if (file == nullptr) return BadUsage("no scene file named", nullptr);

    IDirect3DDevice9 device;
    CSceneLoader loader;
    loader.textureBudget = textureBudget;
    loader.steppedKeys = steppedKeys;
    const HRESULT status = loader.Load(&device, std::filesystem::path(file));
    if (SUCCEEDED(status)) {
        for (float seconds : advances) loader.UpdateAnimation(seconds);
    }
    const std::string json = SceneInfoJson(loader, status, file, options);
    std::fwrite(json.data(), 1, json.size(), stdout);
    std::fflush(stdout);
    int code = std::ferror(stdout) ? 1 : 0;
    if (FAILED(status)) {
        std::fprintf(stderr, "quorlin-info: cannot load %s: %s\n", file, loader.LastStatus().Text().c_str());
        code = 1;
    }
    return Finish(code);
}
