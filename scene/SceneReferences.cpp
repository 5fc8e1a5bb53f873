// SceneReferences: finds the reference statements of a scene's head, reads each referenced file and
// puts its statements, with their node names under the reference's namespace, right after the
// reference statement; nested references are put in place inside the referenced text the same way.
#include "scene/SceneReferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "scene/MayaBinaryHeader.h"
#include "system/FilePaths.h"
#include "system/TextConversion.h"

namespace {

// "$NAME/..." and "${NAME}/..." replaced by the environment's value; a variable that is not set
// stays as written.
std::string ExpandVariables(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        if (name[i] != '$') {
            out += name[i++];
            continue;
        }
        size_t start = i + 1, stop;
        const bool braced = start < name.size() && name[start] == '{';
        if (braced) ++start;
        for (stop = start; stop < name.size() && (std::isalnum(static_cast<unsigned char>(name[stop])) || name[stop] == '_');) ++stop;
        const std::string variable(name.substr(start, stop - start));
        const char* value = variable.empty() ? nullptr : std::getenv(variable.c_str());
        if (braced && (stop >= name.size() || name[stop] != '}')) value = nullptr;
        if (value == nullptr) {
            out += name[i++];
            continue;
        }
        out += value;
        i = stop + (braced ? 1 : 0);
    }
    return out;
}

// The file's bytes, or false when it is no regular file that can be read.
bool ReadFile(const std::u16string& path, std::string* text) {
    int fd = open(WideToBytes(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        close(fd);
        return false;
    }
    text->assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < text->size()) {
        ssize_t n = read(fd, text->data() + got, text->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    text->resize(got);
    return true;
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One statement of a text: [begin, end), end just after its ";" (outside quoted strings; a quoted
// string ends at its line's end) or at the text's end; or one "//" comment line.
struct Piece {
    size_t begin = 0, end = 0;
    bool comment = false;
};

bool NextPiece(std::string_view text, size_t* at, Piece* piece) {
    size_t p = *at;
    while (p < text.size() && IsSpace(text[p])) ++p;
    if (p >= text.size()) return false;
    piece->begin = p;
    piece->comment = text.compare(p, 2, "//") == 0;
    if (piece->comment) {
        const size_t eol = text.find('\n', p);
        piece->end = eol == std::string_view::npos ? text.size() : eol;
    } else {
        bool quoted = false;
        for (; p < text.size(); ++p) {
            const char c = text[p];
            if (quoted) {
                if (c == '\\' && p + 1 < text.size() && text[p + 1] != '\n') ++p;
                else if (c == '"' || c == '\n') quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == ';') {
                ++p;
                break;
            }
        }
        piece->end = p;
    }
    *at = piece->end;
    return true;
}

// The statement's words: quoted strings whole (quotes kept), other words up to white space; the
// closing ";" is no part of them.
std::vector<std::string_view> Words(std::string_view statement) {
    if (!statement.empty() && statement.back() == ';') statement.remove_suffix(1);
    std::vector<std::string_view> words;
    size_t p = 0;
    while (p < statement.size()) {
        while (p < statement.size() && IsSpace(statement[p])) ++p;
        if (p >= statement.size()) break;
        size_t q = p;
        if (statement[p] == '"') {
            for (++q; q < statement.size() && statement[q] != '"' && statement[q] != '\n'; ++q)
                if (statement[q] == '\\' && q + 1 < statement.size()) ++q;
            if (q < statement.size()) ++q;
        } else {
            while (q < statement.size() && !IsSpace(statement[q])) ++q;
        }
        words.push_back(statement.substr(p, q - p));
        p = q;
    }
    return words;
}

bool Quoted(std::string_view word) { return word.size() >= 2 && word.front() == '"' && word.back() == '"'; }
std::string_view Unquoted(std::string_view word) { return Quoted(word) ? word.substr(1, word.size() - 2) : word; }

// A node name or DAG path with every name component under prefix ("ns:" or "prefix_"); components
// in the root namespace (":time1") stay as they are.
std::string PrefixedPath(std::string_view path, std::string_view prefix) {
    std::string out;
    size_t p = 0;
    while (p <= path.size()) {
        size_t bar = path.find('|', p);
        if (bar == std::string_view::npos) bar = path.size();
        const std::string_view component = path.substr(p, bar - p);
        if (!component.empty() && component.front() != ':') out += prefix;
        out += component;
        if (bar == path.size()) break;
        out += '|';
        p = bar + 1;
    }
    return out;
}

// A word that names a node (quoted or bare), under prefix.
std::string PrefixedName(std::string_view word, std::string_view prefix) {
    const bool quoted = Quoted(word);
    const std::string name = PrefixedPath(Unquoted(word), prefix);
    return quoted ? "\"" + name + "\"" : name;
}

// A connection operand "node.attribute" with its node under prefix.
std::string PrefixedPlug(std::string_view word, std::string_view prefix) {
    const bool quoted = Quoted(word);
    const std::string_view plug = Unquoted(word);
    const size_t dot = plug.find('.');
    std::string out = PrefixedPath(plug.substr(0, dot), prefix);
    if (dot != std::string_view::npos) out += plug.substr(dot);
    return quoted ? "\"" + out + "\"" : out;
}

// What a "file" statement says about a reference.
struct ReferenceStatement {
    bool reference = false;   // "-r": the reference itself
    bool depthInfo = false;   // "-rdi": the reference-depth entry written before the references
    bool deferred = false;    // "-dr 1"
    std::string nameSpace;    // "-ns"
    std::string renamePrefix; // "-rpr" (files of old versions)
    std::string node;         // "-rfn": the reference node
    std::string file;         // the last quoted word
};

ReferenceStatement ReadReferenceStatement(const std::vector<std::string_view>& words) {
    ReferenceStatement s;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string_view w = words[i];
        const std::string_view next = i + 1 < words.size() ? Unquoted(words[i + 1]) : std::string_view();
        if (w == "-r" || w == "-reference") s.reference = true;
        else if (w == "-rdi" || w == "-referenceDepthInfo") s.depthInfo = true, ++i;
        else if (w == "-dr" || w == "-deferReference") s.deferred = next == "1" || next == "true" || next == "on", ++i;
        else if (w == "-ns" || w == "-namespace") s.nameSpace = next, ++i;
        else if (w == "-rpr" || w == "-renamingPrefix") s.renamePrefix = next, ++i;
        else if (w == "-rfn" || w == "-referenceNode") s.node = next, ++i;
        else if (w == "-op" || w == "-options" || w == "-typ" || w == "-type") ++i;
    }
    if (words.size() > 1 && Quoted(words.back())) s.file = Unquoted(words.back());
    return s;
}

std::string CanonicalOf(const std::u16string& path) {
    std::error_code ec;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(std::filesystem::path(WideToBytes(path)), ec);
    return ec ? WideToBytes(path) : canonical.string();
}

std::u16string FolderOf(const std::u16string& path) {
    std::u16string folder = ParentFolder(path);
    return folder.empty() ? u"." : folder;
}


// What a reference node's recorded edits ("setAttr \".ed\" -type \"dataReferenceEdits\" ...") say:
// the values the referencing file set on the referenced nodes, and the plugs that its placeholders
// ("rigRN.phl[3]") stand for in its own connections.
struct SetEdit {
    std::string node;       // as recorded: a name or DAG path, already in the reference's namespace
    std::string attribute;  // long or short
    std::string values;     // what follows the attribute in a setAttr statement
};

struct ReferenceEdits {
    std::unordered_map<std::string, std::vector<SetEdit>> setsByReferenceNode;
    std::unordered_map<std::string, std::string> plugByPlaceholder;  // "rigRN.phl[3]" -> the plug
};

bool IsInteger(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text of a quoted word with its escapes undone.
std::string Unescaped(std::string_view word) {
    const std::string_view inner = Unquoted(word);
    std::string out;
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
        out += inner[i];
    }
    return out;
}

// "rigRN.placeHolderList[3]" and "rigRN.phl[3]" -> "rigRN.phl[3]"; empty when the plug is no placeholder.
std::string PlaceholderKey(std::string_view plug) {
    for (std::string_view name : {std::string_view(".placeHolderList["), std::string_view(".phl[")}) {
        const size_t at = plug.find(name);
        if (at != std::string_view::npos) return std::string(plug.substr(0, at)) + ".phl[" + std::string(plug.substr(at + name.size()));
    }
    return {};
}

// A recorded setAttr's values without the flags that only lock, key or show the attribute ("-av",
// "-k 1", "-l on", "-cb off"); empty when nothing else is left.
std::string SetEditValues(std::string_view values) {
    const std::vector<std::string_view> words = Words(values);
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string_view w = words[i];
        if (w == "-av") continue;
        if (w == "-k" || w == "-l" || w == "-cb" || w == "-ci" || w == "-keyable" || w == "-lock" || w == "-channelBox") {
            ++i;
            continue;
        }
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// Reads one recorded-edits value: a header of quoted reference-node names (each with a count), then
// records that begin with their kind: 2 node attribute values (setAttr); 5 kind reference plug plug
// (connectAttr, one plug a placeholder). Records of other kinds are passed over.
void ReadRecordedEdits(std::string_view values, std::string_view referenceNode, std::string_view prefix,
                       ReferenceEdits* edits) {
    const std::vector<std::string_view> w = Words(values);
    size_t i = 0;
    if (i < w.size() && Quoted(w[i])) ++i;  // the reference node
    while (i + 1 < w.size() && Quoted(w[i]) && IsInteger(w[i + 1])) i += 2;  // reference nodes and counts
    while (i < w.size()) {
        if (!IsInteger(w[i])) {  // the rest of a record of another kind
            ++i;
            continue;
        }
        const std::string_view kind = w[i++];
        if (kind == "2" && i + 2 < w.size() && Quoted(w[i]) && Quoted(w[i + 1]) && Quoted(w[i + 2])) {
            SetEdit edit{PrefixedPath(Unescaped(w[i]), prefix), Unescaped(w[i + 1]), SetEditValues(Unescaped(w[i + 2]))};
            if (!edit.values.empty()) edits->setsByReferenceNode[std::string(referenceNode)].push_back(std::move(edit));
            i += 3;
        } else if (kind == "5" && i + 3 < w.size() && IsInteger(w[i]) && Quoted(w[i + 2]) && Quoted(w[i + 3])) {
            const std::string a = Unescaped(w[i + 2]), b = Unescaped(w[i + 3]);
            const std::string keyA = PlaceholderKey(a), keyB = PlaceholderKey(b);
            if (!keyB.empty() && keyA.empty()) edits->plugByPlaceholder[PrefixedPath(keyB, prefix)] = PrefixedPath(a, prefix);
            else if (!keyA.empty() && keyB.empty()) edits->plugByPlaceholder[PrefixedPath(keyA, prefix)] = PrefixedPath(b, prefix);
            i += 4;
        }
    }
}

// Every reference node's recorded edits in a text (names under prefix).
ReferenceEdits CollectReferenceEdits(std::string_view text, std::string_view prefix) {
    ReferenceEdits edits;
    std::string current;  // the node the setAttr statements go to
    size_t at = 0;
    Piece piece;
    while (NextPiece(text, &at, &piece)) {
        if (piece.comment) continue;
        const std::string_view statement = text.substr(piece.begin, piece.end - piece.begin);
        if (statement.starts_with("createNode")) {
            const std::vector<std::string_view> words = Words(statement);
            current.clear();
            for (size_t i = 1; i + 1 < words.size(); ++i)
                if (words[i] == "-n" || words[i] == "-name") current = PrefixedPath(Unquoted(words[i + 1]), prefix);
        } else if (statement.starts_with("setAttr") && !current.empty() &&
                   statement.find("dataReferenceEdits") != std::string_view::npos) {
            const size_t type = statement.find("\"dataReferenceEdits\"");
            if (type != std::string_view::npos) ReadRecordedEdits(statement.substr(type + 20), current, prefix, &edits);
        } else if (statement.starts_with("select")) {
            current.clear();  // values for a selected node: no reference node's own
        }
    }
    return edits;
}

class Expander {
public:
    explicit Expander(std::vector<SceneReference>* references) : references_(references) {}

    // Puts text (the scene itself when prefix is empty) into *out with its references in place.
    // In the scene only the head is searched; a referenced text has every name put under prefix.
    // Answers whether the text held a reference statement.
    bool Expand(std::string_view text, const std::u16string& folder, const std::u16string& topFolder,
                std::string_view prefix, int depth, std::string* out) {
        // The first zero byte ends the text. A referenced text is read whole, so it is cut at once;
        // the scene is searched only as far as its head is read (a scene without references is
        // left at its first createNode, and the reader finds the end of the rest on its threads).
        size_t zeroFree = 0;  // text[0, zeroFree) holds no zero byte
        const auto cutAtZero = [&](size_t upTo) {
            if (upTo <= zeroFree) return false;
            const void* zero = std::memchr(text.data() + zeroFree, 0, upTo - zeroFree);
            if (zero == nullptr) {
                zeroFree = upTo;
                return false;
            }
            text = text.substr(0, static_cast<size_t>(static_cast<const char*>(zero) - text.data()));
            zeroFree = text.size();
            return true;
        };
        const bool scene = depth == 0;
        if (!scene) cutAtZero(text.size());
        std::unordered_map<std::string, bool> deferredByNode;  // from the reference-depth entries
        bool any = false;
        // The recorded edits of the text's reference nodes, read once the text is known to hold a
        // reference (in the scene: once its head does).
        ReferenceEdits edits;
        bool editsRead = false;
        size_t at = 0, copied = 0;
        Piece piece;
        while (NextPiece(text, &at, &piece)) {
            if (cutAtZero(piece.end)) {  // the piece ran past the end: read it again up to there
                at = piece.begin;
                continue;
            }
            const std::string_view statement = text.substr(piece.begin, piece.end - piece.begin);
            if (piece.comment) continue;
            const size_t keywordEnd = std::min(statement.size(), statement.find_first_of(" \t\r\n;"));
            const std::string_view keyword = statement.substr(0, keywordEnd);
            const bool file = keyword == "file";
            if (scene && keyword == "createNode" && (!any || edits.plugByPlaceholder.empty())) break;  // past the head
            if (scene && !file && keyword != "connectAttr" && keyword != "disconnectAttr") continue;
            // Past its head the scene's own statements change only where they name a placeholder.
            if (scene && !file && statement.find(".phl[") == std::string_view::npos &&
                statement.find(".placeHolderList[") == std::string_view::npos)
                continue;
            if (!file && keyword != "createNode" && keyword != "connectAttr" && keyword != "disconnectAttr" &&
                keyword != "select" && keyword != "parent")
                continue;
            const std::vector<std::string_view> words = Words(statement);
            if (file) {
                const ReferenceStatement reference = ReadReferenceStatement(words);
                if (reference.depthInfo && !reference.node.empty()) deferredByNode[reference.node] = reference.deferred;
                if (!reference.reference || reference.file.empty()) continue;
                any = true;
                if (!editsRead) {
                    cutAtZero(text.size());  // what follows reads the whole text
                    edits = CollectReferenceEdits(text, prefix);
                    editsRead = true;
                }
                out->append(text.substr(copied, piece.end - copied));
                out->push_back('\n');
                copied = piece.end;
                auto entry = deferredByNode.find(reference.node);
                Follow(reference, entry != deferredByNode.end() && entry->second, folder, topFolder, prefix, depth + 1, out);
                // The values the text set on the reference's nodes apply once they are there.
                auto sets = edits.setsByReferenceNode.find(PrefixedPath(reference.node, prefix));
                if (sets != edits.setsByReferenceNode.end()) {
                    for (const SetEdit& edit : sets->second)
                        *out += "select -ne \"" + edit.node + "\";\nsetAttr \"." + edit.attribute + "\" " + edit.values + ";\n";
                }
                continue;
            }
            // A statement of a referenced text whose names go under prefix.
            out->append(text.substr(copied, piece.begin - copied));
            copied = piece.end;
            std::string rewritten;
            for (size_t i = 0; i < words.size(); ++i) {
                std::string word(words[i]);
                if (i > 0) {
                    const std::string_view before = words[i - 1];
                    if (keyword == "createNode") {
                        if (before == "-n" || before == "-name" || before == "-p" || before == "-parent")
                            word = PrefixedName(words[i], prefix);
                    } else if (keyword == "connectAttr" || keyword == "disconnectAttr") {
                        if (Quoted(words[i]) && words[i].find('.') != std::string_view::npos) {
                            word = PrefixedPlug(words[i], prefix);
                            // A placeholder of a reference node stands for the plug it recorded.
                            auto plug = edits.plugByPlaceholder.find(PlaceholderKey(Unquoted(word)));
                            if (plug != edits.plugByPlaceholder.end()) word = "\"" + plug->second + "\"";
                        }
                    } else if (words[i].front() != '-') {  // select, parent: every name
                        word = PrefixedName(words[i], prefix);
                    }
                }
                if (i > 0) rewritten += ' ';
                rewritten += word;
            }
            if (statement.back() == ';') rewritten += ';';
            out->append(rewritten);
        }
        if (scene && !any) return false;
        out->append(text.substr(copied));
        out->push_back('\n');
        return any;
    }

    std::vector<std::string> chain;  // canonical names of the files being read, the scene first

private:
    void Follow(const ReferenceStatement& statement, bool unloaded, const std::u16string& folder,
                const std::u16string& topFolder, std::string_view outerPrefix, int depth, std::string* out) {
        SceneReference reference;
        reference.file = statement.file;
        reference.depth = depth;
        std::string own = statement.nameSpace;
        std::string prefix(outerPrefix);
        if (!own.empty()) {
            prefix += own + ":";
        } else if (!statement.renamePrefix.empty()) {
            prefix += statement.renamePrefix + "_";
        } else {
            // No namespace given: Maya takes the file's base name.
            std::string base = std::filesystem::path(ExpandVariables(statement.file)).stem().string();
            prefix += (base.empty() ? std::string("ref") : base) + ":";
        }
        reference.nameSpace = prefix.substr(0, prefix.size() - 1);
        const size_t index = references_->size();
        references_->push_back(reference);
        SceneReference::State state = SceneReference::State::kLoaded;
        std::u16string path;
        std::string text;
        if (unloaded) {
            state = SceneReference::State::kUnloaded;
        } else if (depth > kMaxReferenceDepth) {
            state = SceneReference::State::kTooDeep;
        } else if (references_->size() > kMaxReferences || readBytes_ >= kMaxReferencedBytes) {
            state = SceneReference::State::kOverBudget;
        } else {
            path = FindReferenceFile(statement.file, folder);
            if (path.empty() && folder != topFolder) path = FindReferenceFile(statement.file, topFolder);
            if (path.empty()) state = SceneReference::State::kMissing;
            else if (std::find(chain.begin(), chain.end(), CanonicalOf(path)) != chain.end())
                state = SceneReference::State::kCycle;
            else if (!ReadFile(path, &text) || IsMayaBinary(text.data(), text.size()))
                state = SceneReference::State::kUnreadable;
            else if (text.size() > kMaxReferencedBytes - readBytes_)
                state = SceneReference::State::kOverBudget;
            else
                readBytes_ += text.size();
        }
        (*references_)[index].path = path;
        (*references_)[index].state = state;
        if (state != SceneReference::State::kLoaded) return;
        chain.push_back(CanonicalOf(path));
        Expand(text, FolderOf(path), topFolder, prefix, depth, out);
        chain.pop_back();
    }

    std::vector<SceneReference>* references_;
    size_t readBytes_ = 0;  // referenced text read so far
};

}  // namespace

const char* ReferenceStateText(SceneReference::State state) {
    switch (state) {
        case SceneReference::State::kLoaded: return "loaded";
        case SceneReference::State::kMissing: return "missing";
        case SceneReference::State::kUnreadable: return "unreadable";
        case SceneReference::State::kCycle: return "cycle";
        case SceneReference::State::kTooDeep: return "too deep";
        case SceneReference::State::kUnloaded: return "unloaded";
        case SceneReference::State::kOverBudget: return "over budget";
    }
    return "missing";
}

std::u16string FindReferenceFile(std::string_view name, const std::u16string& folder) {
    std::u16string written = BytesToWide(ExpandVariables(name));
    std::replace(written.begin(), written.end(), u'\\', u'/');
    if (written.empty()) return {};
    const std::u16string asWritten = written.front() == u'/' ? written : Join(folder, written);
    if (IsRegularFile(asWritten)) return asWritten;

    // The tails of the written path, the longest first; a drive ("C:") and empty parts dropped.
    std::vector<std::u16string_view> parts;
    std::u16string_view rest(written);
    while (!rest.empty()) {
        const size_t cut = rest.find(u'/');
        const std::u16string_view part = rest.substr(0, cut);
        if (!part.empty() && part != u".") parts.push_back(part);
        if (cut == std::u16string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }
    if (!parts.empty() && parts.front().size() == 2 && parts.front()[1] == u':') parts.erase(parts.begin());
    constexpr size_t kMaxTailParts = 8;
    const size_t first = parts.size() > kMaxTailParts ? parts.size() - kMaxTailParts : 0;
    for (std::u16string at = folder; !at.empty(); at = ParentFolder(at)) {
        for (size_t start = first; start < parts.size(); ++start) {
            std::u16string tail;
            for (size_t i = start; i < parts.size(); ++i) tail += (i > start ? u"/" : u"") + std::u16string(parts[i]);
            const std::u16string candidate = Join(at, tail);
            if (IsRegularFile(candidate)) return candidate;
        }
        if (at == u"/") break;
    }
    return {};
}

bool ExpandReferences(std::string_view text, const std::u16string& scenePath, const std::u16string& sceneFolder,
                      std::string* expanded, std::vector<SceneReference>* references) {
    expanded->clear();
    references->clear();
    Expander expander(references);
    expander.chain.push_back(CanonicalOf(scenePath));
    if (expander.Expand(text, sceneFolder, sceneFolder, "", 0, expanded)) return true;
    expanded->clear();
    return false;
}
