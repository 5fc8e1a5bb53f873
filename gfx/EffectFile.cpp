// Reading the effect file's sections and technique table (format in EffectFile.h).
#include "gfx/EffectFile.h"

#include <algorithm>

namespace {

// The words of a marker line after its '@', split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    // Starting at 1 steps over the '@', which the caller has already checked. The words are views
    // into the caller's text and copy nothing. "@technique T  V F" gives four words, and a lone
    // "@" gives none.
    size_t i = 1;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        // Blanks at the end of a line leave start equal to i at the line's end, so no empty word
        // is added to upset the word counts checked below.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool BlankOrComment(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line.substr(first, 2) == "//";
}

int IndexOf(const std::vector<EffectSection>& sections, std::string_view name) {
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].name == name) return static_cast<int>(i);
    return -1;
}

}  // namespace

HRESULT ReadEffectFile(std::string_view text, std::string_view sourceName, EffectFile* out, std::string* errors) {
    *out = EffectFile{};
    int lineNumber = 0;
    // Captures lineNumber by reference, so a message names the line being read at the moment of
    // the call. Returning the code lets each check report and leave in one statement.
    auto fail = [&](const std::string& message) {
        if (errors)
            errors->append(std::string(sourceName) + "(" + std::to_string(lineNumber) + "): error: " + message + "\n");
        return D3DXERR_INVALIDDATA;
    };
    // Points into one of the vectors in *out. Growing a vector may move its elements, so open is
    // set again right after each emplace_back.
    EffectSection* open = nullptr;  // the section that code lines go to; none in the header
    size_t at = 0;
    while (at < text.size()) {
        ++lineNumber;
        size_t end = text.find('\n', at);
        // A last line without '\n' is still read; at then becomes size + 1 and ends the loop. A
        // text that ends in '\n' yields no extra empty line.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return fail("the file holds a NUL byte");
        if (line.empty() || line[0] != '@') {
            // Blank lines and comments are stored too, because dropping one would shift the
            // numbers of the lines after it. With no section open, header lines are skipped, and
            // below a technique row just blanks and // comments pass.
            if (open) {
                open->text.append(line).push_back('\n');
            } else if (!out->techniques.empty() && !BlankOrComment(line)) {
                return fail("code below a @technique line belongs to no section");
            }
            continue;
        }
        const std::vector<std::string_view> words = Words(line);
        const std::string_view kind = words.empty() ? std::string_view() : words[0];
        if (kind == "shared") {
            if (words.size() != 1) return fail("@shared takes no name");
            open = &out->shared.emplace_back();
        } else if (kind == "vertex" || kind == "fragment") {
            std::vector<EffectSection>& stages = kind == "vertex" ? out->vertex : out->fragment;
            if (words.size() != 2) return fail("@" + std::string(kind) + " takes one name");
            // Looks in one stage list, so a vertex and a fragment stage may share a name.
            if (IndexOf(stages, words[1]) >= 0)
                return fail("a " + std::string(kind) + " stage named \"" + std::string(words[1]) +
                            "\" is already defined");
            open = &stages.emplace_back();
            open->name = words[1];
        } else if (kind == "technique") {
            if (words.size() != 4) return fail("@technique takes a name, a vertex stage and a fragment stage");
            const bool known = std::any_of(out->techniques.begin(), out->techniques.end(),
                                           [&](const EffectTechniqueRow& t) { return t.name == words[1]; });
            if (known) return fail("a technique named \"" + std::string(words[1]) + "\" is already defined");
            // The stages come before the table that names them.
            const int vertex = IndexOf(out->vertex, words[2]), fragment = IndexOf(out->fragment, words[3]);
            if (vertex < 0) return fail("no vertex stage named \"" + std::string(words[2]) + "\" above this line");
            if (fragment < 0) return fail("no fragment stage named \"" + std::string(words[3]) + "\" above this line");
            // Rows keep indices, not pointers, so they stay valid if a later @vertex or @fragment
            // line makes the lists grow.
            out->techniques.push_back({std::string(words[1]), vertex, fragment});
            // Closes the section, so code after a row is refused until another marker opens one.
            // The continue matters as well: the line after this chain dereferences open.
            open = nullptr;
            continue;
        } else {
            return fail("unknown marker \"@" + std::string(kind) + "\" (@shared, @vertex, @fragment or @technique)");
        }
        open->firstLine = lineNumber + 1;
    }
    if (out->techniques.empty()) return fail("the file has no @technique line");
    return S_OK;
}

std::string EffectStageSource(const EffectFile& file, bool fragment, const EffectSection& stage) {
    // GLSL wants #version ahead of everything but blanks and comments, so it comes before the
    // define and the shared code.
    std::string s = "#version 450 core\n";
    s += fragment ? "#define FRAGMENT_STAGE 1\n" : "#define VERTEX_STAGE 1\n";
    for (const EffectSection& shared : file.shared) {
        // Every stored line ends in '\n', so this directive starts on a line of its own. It gives
        // the line after it the number firstLine.
        s += "#line " + std::to_string(shared.firstLine) + "\n";
        s += shared.text;
    }
    s += "#line " + std::to_string(stage.firstLine) + "\n";
    s += stage.text;
    return s;
}
