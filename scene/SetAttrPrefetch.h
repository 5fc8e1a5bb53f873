// SetAttrPrefetch: a setAttr statement read ahead of the reader, away from its node: the statement's
// attribute path and the node calls its values make, kept as a compact list of operations that the
// reader plays on the current node when it reaches the statement. Reading ahead is a pure function
// of the text from the statement on, so the calls played are the ones reading in place makes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

class CNode;
class CTextInput;

struct PrefetchedSetAttr {
    enum class Values : std::uint8_t {
        kNone,    // no row of the viewer's reads the path: nothing is passed
        kPlayed,  // the values' calls are ops[opBegin, opEnd); the values end at valuesEnd
        kInPlace  // the row's reader needs the reader's own state: it reads the values in place
    };
    const char* key = nullptr;       // just after the "setAttr" keyword
    const char* pathEnd = nullptr;   // just after the attribute path token
    const char* valuesEnd = nullptr;  // kPlayed: where reading the values left the input
    std::string_view path;           // the path token as written
    std::string_view canonical;      // canonicalInPlace: the path's canonical form (SceneGraph)
    bool canonicalInPlace = false;
    std::uint32_t opBegin = 0;
    std::uint32_t opEnd = 0;
    Values values = Values::kNone;
};

// Reads the setAttr statement whose keyword ends where in stands, as the reader's handler does,
// into *out, appending the node calls of its values to ops. False when the statement ends before
// its path (the handler then passes nothing and leaves the input where it stopped).
bool PrefetchSetAttr(CTextInput& in, PrefetchedSetAttr* out, std::vector<std::uint32_t>& ops);

// Makes on node the calls that ops[begin, end) record, in order.
void PlayPrefetchedValues(const std::uint32_t* ops, std::uint32_t begin, std::uint32_t end, CNode& node);
