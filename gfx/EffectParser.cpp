// Effect file parser: reads the line-oriented effect format into an EffectDescription.
// One pass over the lines; the first error ends the parse with its line number.
#include "gfx/EffectParser.h"

#include <bit>
#include <charconv>
#include <algorithm>

namespace {

// Reads effect text line by line into parameters, code blocks and techniques, and reports the
// first problem. Run is a small state machine: an open code block takes raw lines, an open
// technique takes pass lines, and otherwise a line is a top-level statement. The two open-item
// pointers hold that state, and statements are split into a token list that is reused from line to
// line. Names of code blocks are resolved by a last check after the text ends, so a technique may
// come before the blocks it uses.
constexpr int kUnset = -1;

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierChar(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }
// Counting '\r' as space lets statements from files with CRLF line ends parse unchanged. '\n' is
// absent because Run has already split on it.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsPunctuation(char c) { return c == ':' || c == '=' || c == ';' || c == '[' || c == ']' || c == ','; }

// ASCII letters, digits and underscore, not starting with a digit; an empty string is refused
// before s[0] is read.
bool IsIdentifier(std::string_view s) {
    if (s.empty() || !IsIdentifierStart(s[0])) return false;
    for (char c : s)
        if (!IsIdentifierChar(c)) return false;
    return true;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The line without its "//" comment.
std::string_view StripComment(std::string_view s) {
    // The format has no quoted strings, so the first "//" starts a comment wherever it stands.
    // Lines inside a code block don't pass through here and keep theirs.
    size_t at = s.find("//");
    return at == std::string_view::npos ? s : s.substr(0, at);
}

// Splits a statement into words and single punctuation marks. The tokens view the line.
void Tokenize(std::string_view s, std::vector<std::string_view>* tokens) {
    // The vector is reused, so tokens of the previous statement are gone after this call.
    tokens->clear();
    size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        if (IsSpace(c)) { ++i; continue; }
        if (IsPunctuation(c)) { tokens->push_back(s.substr(i, 1)); ++i; continue; }
        // A word runs to the next space or punctuation mark, so spacing around marks is optional:
        // "float2 a[3]=1,2" gives float2, a, [, 3, ], =, 1, the comma and 2.
        size_t start = i;
        while (i < s.size() && !IsSpace(s[i]) && !IsPunctuation(s[i])) ++i;
        tokens->push_back(s.substr(start, i - start));
    }
}

// Type words are case-sensitive and must match whole. On failure *type is left as it was.
bool ParseType(std::string_view word, EffectType* type) {
    static const struct { const char* name; EffectType type; } kTypes[] = {
        {"float", EffectType::Float},   {"float2", EffectType::Float2}, {"float3", EffectType::Float3},
        {"float4", EffectType::Float4}, {"int", EffectType::Int},       {"bool", EffectType::Bool},
        {"float4x4", EffectType::Float4x4}, {"texture", EffectType::Texture},
    };
    for (const auto& t : kTypes)
        if (word == t.name) { *type = t.type; return true; }
    return false;
}

// Accepts a leading '+', which from_chars itself refuses. The whole token must be used up: "1.5f"
// stops at the f and is rejected. The decimal mark is a point in any locale.
bool ParseFloat(std::string_view s, float* out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Decimal only. A number outside the range of int fails instead of wrapping, and "2.5" fails
// because parsing stops at the point.
bool ParseInt(std::string_view s, int* out) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

// Made for a single Run. It keeps views of the source name and the text, so both must outlive that
// call.
class Parser {
public:
    Parser(std::string_view sourceName, EffectDescription* out, std::string* errors)
        : sourceName_(sourceName), out_(out), errors_(errors) {}

    HRESULT Run(std::string_view text);

private:
    // Returns false so that a caller can report and leave in one statement. The message has the
    // form name(12): error: text, and nothing is written when no error string was given.
    bool Fail(int line, std::string_view message) {
        if (errors_) {
            errors_->append(sourceName_);
            errors_->append("(" + std::to_string(line) + "): error: ");
            errors_->append(message);
            errors_->push_back('\n');
        }
        return false;
    }
    bool TopLevel(std::string_view statement, int line);
    bool Parameter(int line);
    bool TechniqueLine(std::string_view statement, int line);
    bool PassState(std::string_view key, std::string_view value, int line);
    bool Check();

    std::string_view sourceName_;
    // Filled while lines are read, so after a failure it may hold the part that came before the
    // error.
    EffectDescription* out_;
    std::string* errors_;
    std::vector<std::string_view> tokens_;

    // Open code block (null when none) and open technique (null when none).
    EffectCodeBlock* code_ = nullptr;
    // Kept so that a missing "end" is reported where the block was opened rather than at the end
    // of the text.
    int codeStartLine_ = 0;
    // Points into out_->techniques and stays valid because no technique can be added while one is
    // open. It is never set together with code_: a glsl line is recognised only at top level.
    EffectTechniqueDesc* technique_ = nullptr;
};

HRESULT Parser::Run(std::string_view text) {
    *out_ = EffectDescription();
    int line = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eol = text.find('\n', pos);
        // The last line may lack a newline. For "a\nb" the second search finds nothing, eol
        // becomes 3, pos becomes 4 and the loop ends.
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view raw = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++line;
        // Tested ahead of the code-block branch, so it holds for shader text as well as for
        // statements.
        if (raw.find('\0') != std::string_view::npos) {
            Fail(line, "the file holds a NUL byte");
            return D3DXERR_INVALIDDATA;
        }
        // Comes before comment stripping so that shader code is stored as written. Only a line
        // holding nothing but "end" closes the block; "end // done" would be taken as code.
        if (code_) {
            if (Trim(raw) == "end") {
                code_ = nullptr;
                continue;
            }
            // Dropping the '\r' makes the stored code the same for LF and CRLF files.
            if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
            code_->text.append(raw);
            // Blank lines are stored too, so line n of the block's text stays line firstLine + n -
            // 1 of the file.
            code_->text.push_back('\n');
            continue;
        }
        std::string_view statement = Trim(StripComment(raw));
        // Past this point a statement holds at least one token, which is why the handlers can read
        // tokens_[0] without a test.
        if (statement.empty()) continue;
        bool ok = technique_ ? TechniqueLine(statement, line) : TopLevel(statement, line);
        if (!ok) return D3DXERR_INVALIDDATA;
    }
    if (code_) {
        Fail(codeStartLine_, "glsl block without its closing \"end\"");
        return D3DXERR_INVALIDDATA;
    }
    if (technique_) {
        Fail(technique_->line, "technique \"" + technique_->name + "\" without its closing \"end\"");
        return D3DXERR_INVALIDDATA;
    }
    // Runs last because a pass may name a block defined further down.
    return Check() ? S_OK : D3DXERR_INVALIDDATA;
}

bool Parser::TopLevel(std::string_view statement, int line) {
    Tokenize(statement, &tokens_);
    std::string_view keyword = tokens_[0];
    if (keyword == "glsl") {
        if (tokens_.size() < 2) return Fail(line, "glsl needs a kind: common, vertex or fragment");
        std::vector<EffectCodeBlock>* list = nullptr;
        if (tokens_[1] == "common") {
            if (tokens_.size() != 2) return Fail(line, "a common glsl block takes no name");
            list = &out_->common;
        } else if (tokens_[1] == "vertex" || tokens_[1] == "fragment") {
            if (tokens_.size() != 3 || !IsIdentifier(tokens_[2]))
                return Fail(line, "a " + std::string(tokens_[1]) + " glsl block needs one name");
            EffectStage stage = tokens_[1] == "vertex" ? EffectStage::Vertex : EffectStage::Fragment;
            // Names are unique within one stage only; a vertex block and a fragment block may
            // share a name.
            if (out_->FindBlock(stage, tokens_[2]))
                return Fail(line, "a " + std::string(tokens_[1]) + " block named \"" + std::string(tokens_[2]) +
                                      "\" is already defined");
            list = stage == EffectStage::Vertex ? &out_->vertexBlocks : &out_->fragmentBlocks;
        } else {
            return Fail(line, "unknown glsl kind \"" + std::string(tokens_[1]) + "\"");
        }
        list->emplace_back();
        // The pointer into the vector stays good while the block is open, since the lines up to
        // its "end" are consumed as code and can't add another block.
        code_ = &list->back();
        // Three tokens occur only for vertex and fragment blocks; a common block was held to two
        // above.
        if (tokens_.size() == 3) code_->name = tokens_[2];
        code_->firstLine = line + 1;
        codeStartLine_ = line;
        return true;
    }
    if (keyword == "technique") {
        if (tokens_.size() != 2 || !IsIdentifier(tokens_[1])) return Fail(line, "technique needs one name");
        for (const auto& t : out_->techniques)
            if (t.name == tokens_[1])
                return Fail(line, "technique \"" + std::string(tokens_[1]) + "\" is already defined");
        out_->techniques.emplace_back();
        technique_ = &out_->techniques.back();
        technique_->name = tokens_[1];
        technique_->line = line;
        return true;
    }
    EffectType type;
    // A parameter declaration has no keyword of its own; starting with a type name is what marks
    // it. Parameter reads the type again from the same tokens.
    if (ParseType(keyword, &type)) return Parameter(line);
    return Fail(line, "unknown statement \"" + std::string(keyword) + "\"");
}

// type name ['[' size ']'] [':' semantic] ['=' value ...] [';']
bool Parser::Parameter(int line) {
    // Built locally and added to the description only at the very end, so a faulty declaration
    // leaves no half-filled parameter behind.
    EffectParameterDesc p;
    p.line = line;
    ParseType(tokens_[0], &p.type);
    size_t i = 1;
    // Includes the bounds check, so the optional parts can be tested even when the line has
    // already ended.
    auto at = [&](std::string_view t) { return i < tokens_.size() && tokens_[i] == t; };
    if (i >= tokens_.size() || !IsIdentifier(tokens_[i])) return Fail(line, "parameter needs a name");
    p.name = tokens_[i++];
    if (at("[")) {
        ++i;
        int size = 0;
        // The upper bound also keeps the value storage allocated below within a known size.
        if (i >= tokens_.size() || !ParseInt(tokens_[i], &size) || size < 1 || size > kEffectMaxArraySize)
            return Fail(line, "array size must be a whole number from 1 to " + std::to_string(kEffectMaxArraySize));
        ++i;
        if (!at("]")) return Fail(line, "\"]\" expected after the array size");
        ++i;
        if (p.type == EffectType::Texture) return Fail(line, "a texture cannot be an array");
        p.arraySize = size;
    }
    if (at(":")) {
        ++i;
        if (i >= tokens_.size() || !IsIdentifier(tokens_[i])) return Fail(line, "semantic name expected after \":\"");
        p.semantic = tokens_[i++];
    }
    const int components = EffectTypeComponents(p.type);
    // Counted in 32-bit words: two float4x4 elements take 16 * 2 = 32. A texture has no components
    // and gets an empty value.
    const size_t total = static_cast<size_t>(components) * p.Elements();
    p.value.assign(total, 0);
    // In a row of 16 words the diagonal sits at 0, 5, 10 and 15. For element 1 and d = 2 the index
    // is 1 * 16 + 2 * 5 = 26.
    if (p.type == EffectType::Float4x4) {
        // Matrices start as the identity.
        for (int e = 0; e < p.Elements(); ++e)
            for (int d = 0; d < 4; ++d) p.value[e * 16 + d * 5] = std::bit_cast<std::uint32_t>(1.0f);
    }
    if (at("=")) {
        ++i;
        if (p.type == EffectType::Texture) return Fail(line, "a texture takes no initial value");
        size_t given = 0;
        for (; i < tokens_.size() && !at(";"); ++i) {
            // Commas only separate for the reader; "1, 0, 0" and "1 0 0" mean the same.
            if (tokens_[i] == ",") continue;
            if (given >= total) return Fail(line, "too many initial values for \"" + p.name + "\"");
            std::uint32_t word = 0;
            if (p.type == EffectType::Int || p.type == EffectType::Bool) {
                int v = 0;
                // The words true and false are understood for bool only; a bool may also be given
                // as a whole number.
                if (p.type == EffectType::Bool && (tokens_[i] == "true" || tokens_[i] == "false")) {
                    v = tokens_[i] == "true";
                } else if (!ParseInt(tokens_[i], &v)) {
                    return Fail(line, "\"" + std::string(tokens_[i]) + "\" is not a whole number");
                }
                // Integers and floats share one array of words, each stored by its bit pattern, so
                // the parameter's type is needed to read them back.
                word = static_cast<std::uint32_t>(v);
            } else {
                float f = 0;
                if (!ParseFloat(tokens_[i], &f)) return Fail(line, "\"" + std::string(tokens_[i]) + "\" is not a number");
                word = std::bit_cast<std::uint32_t>(f);
            }
            // A matrix given values starts from zero, not from the identity.
            if (given == 0 && p.type == EffectType::Float4x4) std::fill(p.value.begin(), p.value.end(), 0u);
            p.value[given++] = word;
        }
        if (given == 0) return Fail(line, "initial value expected after \"=\"");
        // A parameter that isn't an array must be given in full, while an array may be given in
        // part: float w[4] = 1, 2 is stored as 1, 2, 0, 0.
        if (p.arraySize == 0 && given != total)
            return Fail(line, "\"" + p.name + "\" needs " + std::to_string(total) + " initial values, " +
                                  std::to_string(given) + " given");
        // Matrix arrays may stop early too, but only between matrices. Three matrices given 16
        // values get the first one as written and the other two as zeros, because the identity was
        // cleared.
        if (p.type == EffectType::Float4x4 && given % 16 != 0)
            return Fail(line, "a matrix needs 16 initial values");
    }
    if (at(";")) ++i;
    // One declaration per line: whatever follows the optional semicolon, even another declaration,
    // is an error.
    if (i != tokens_.size()) return Fail(line, "unexpected \"" + std::string(tokens_[i]) + "\"");
    // Parameter names must be unique, since a lookup by name returns the first match.
    for (const auto& q : out_->parameters)
        if (q.name == p.name) return Fail(line, "parameter \"" + p.name + "\" is already declared");
    out_->parameters.push_back(std::move(p));
    return true;
}

// Handles lines between a technique statement and its "end". A pass has no end mark: it lasts
// until the next "pass" or the technique's "end", so state lines belong to the last pass added.
bool Parser::TechniqueLine(std::string_view statement, int line) {
    Tokenize(statement, &tokens_);
    std::string_view keyword = tokens_[0];
    if (keyword == "end") {
        if (tokens_.size() != 1) return Fail(line, "\"end\" takes nothing after it");
        // Reported at the technique's opening line, not at its "end".
        if (technique_->passes.empty())
            return Fail(technique_->line, "technique \"" + technique_->name + "\" has no pass");
        technique_ = nullptr;
        return true;
    }
    if (keyword == "pass") {
        if (tokens_.size() != 2 || !IsIdentifier(tokens_[1])) return Fail(line, "pass needs one name");
        for (const auto& p : technique_->passes)
            if (p.name == tokens_[1]) return Fail(line, "pass \"" + std::string(tokens_[1]) + "\" is already defined");
        technique_->passes.emplace_back();
        technique_->passes.back().name = tokens_[1];
        technique_->passes.back().line = line;
        return true;
    }
    if (technique_->passes.empty()) return Fail(line, "\"" + std::string(keyword) + "\" outside a pass");
    // Exactly a key and a value, without '=' or a semicolon: "cull none;" makes three tokens and
    // is refused.
    if (tokens_.size() != 2) return Fail(line, "\"" + std::string(keyword) + "\" takes one value");
    return PassState(keyword, tokens_[1], line);
}

bool Parser::PassState(std::string_view key, std::string_view value, int line) {
    EffectPassDesc& pass = technique_->passes.back();
    // Stores the position of the matching word, so "cull ccw" gives 2. If none matches, the field
    // is untouched and the error lists the allowed words. A state given twice in a pass keeps the
    // later value.
    auto choose = [&](int* field, std::initializer_list<const char*> names) {
        int index = 0;
        for (const char* n : names) {
            if (value == n) {
                *field = index;
                return true;
            }
            ++index;
        }
        std::string list;
        for (const char* n : names) list += std::string(list.empty() ? "" : ", ") + n;
        return Fail(line, "\"" + std::string(key) + "\" takes one of: " + list);
    };
    if (key == "vertex" || key == "fragment") {
        // Only the form of the name is checked here; whether such a block exists is left to Check.
        if (!IsIdentifier(value)) return Fail(line, "block name expected");
        (key == "vertex" ? pass.vertex : pass.fragment) = value;
        return true;
    }
    // The order of words in these lists is a contract with the effect code, which uses the stored
    // positions as table indices and enum values. New words belong at the end of a list.
    if (key == "cull") return choose(&pass.cull, {"none", "cw", "ccw"});
    if (key == "depthtest") return choose(&pass.depthTest, {"off", "on"});
    if (key == "depthwrite") return choose(&pass.depthWrite, {"off", "on"});
    if (key == "blend") return choose(&pass.blend, {"off", "alpha", "add"});
    if (key == "fill") return choose(&pass.fill, {"solid", "wireframe"});
    return Fail(line, "unknown pass state \"" + std::string(key) + "\"");
}

// Every pass names a vertex and a fragment block that exist.
bool Parser::Check() {
    // The effect code dereferences the blocks it looks up without testing them, and this loop is
    // what makes that possible. Errors point to the line of the pass.
    for (const auto& t : out_->techniques) {
        for (const auto& p : t.passes) {
            if (p.vertex.empty() || p.fragment.empty())
                return Fail(p.line, "pass \"" + p.name + "\" needs a vertex and a fragment block");
            if (!out_->FindBlock(EffectStage::Vertex, p.vertex))
                return Fail(p.line, "no vertex block named \"" + p.vertex + "\"");
            if (!out_->FindBlock(EffectStage::Fragment, p.fragment))
                return Fail(p.line, "no fragment block named \"" + p.fragment + "\"");
        }
    }
    return true;
}

}  // namespace

// The count of 32-bit words in one element, which sizes both the default value and the number of
// initial values expected.
int EffectTypeComponents(EffectType type) {
    switch (type) {
        case EffectType::Float: return 1;
        case EffectType::Float2: return 2;
        case EffectType::Float3: return 3;
        case EffectType::Float4: return 4;
        case EffectType::Int: return 1;
        case EffectType::Bool: return 1;
        case EffectType::Float4x4: return 16;
        case EffectType::Texture: return 0;
    }
    return 0;
}

// Returns a pointer into the block list, good only until a block is added to that list. The name
// must match exactly.
const EffectCodeBlock* EffectDescription::FindBlock(EffectStage stage, std::string_view name) const {
    const auto& list = stage == EffectStage::Vertex ? vertexBlocks : fragmentBlocks;
    for (const auto& b : list)
        if (b.name == name) return &b;
    return nullptr;
}

HRESULT ParseEffectDescription(std::string_view text, std::string_view sourceName, EffectDescription* out,
                               std::string* errors) {
    // Tested here because Run clears *out before it reads the first line.
    if (!out) return D3DERR_INVALIDCALL;
    Parser parser(sourceName, out, errors);
    return parser.Run(text);
}
