// LoadStatus: the reasons in words.
#include "scene/LoadStatus.h"

#include <cstdio>

std::string LoadStatus::Text() const {
    std::string text;
    switch (reason) {
    case Reason::kLoaded: text = "the scene was loaded"; break;
    case Reason::kEmpty: text = "the file is empty"; break;
    case Reason::kNoStatement: text = "the file holds no Maya ASCII statement (createNode, setAttr, connectAttr)"; break;
    case Reason::kNotFound: text = "the file was not found"; break;
    case Reason::kNotRegularFile: text = "it is not a regular file (a folder, a pipe or a device)"; break;
    case Reason::kUnreadable: text = "the file could not be read"; break;
    case Reason::kMayaBinary:
        text = "it is a Maya binary file, not a Maya ASCII scene; save it from Maya as Maya ASCII (.ma)";
        break;
    case Reason::kOutOfMemory: text = "out of memory while building the scene"; break;
    case Reason::kStatement: {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
        text = std::string("a statement could not be built (status ") + code + ")";
        break;
    }
    }
    if (line > 0) text += " at line " + std::to_string(line);
    if (!detail.empty()) text += " (" + detail + ")";
    return text;
}
