// SceneDamage: deterministic damage to a scene text: cuts, byte flips and insertions, and token-level
// mutations aimed at what this format turns into numbers, indices, counts and statements.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A small generator with the same sequence on every platform and standard library.
class DamageRandom {
public:
    explicit DamageRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // A number from 0 to bound - 1 (0 when bound is 0).
    std::size_t Below(std::size_t bound) { return bound == 0 ? 0 : static_cast<std::size_t>(Next() % bound); }

private:
    std::uint64_t state_;
};

enum class DamageKind {
    kTruncate,         // cut at a point spread evenly over the text
    kTruncateNumber,   // cut inside a number
    kTruncateQuoted,   // cut inside a quoted token
    kTruncateBracket,  // cut inside brackets
    kFlipBytes,        // bytes at random places changed
    kInsertBytes,      // bytes that matter to the reader put in at random places
    kHostileNumber,    // numbers anywhere replaced by huge, negative and non-numbers
    kHostileIndex,     // numbers that become indices or counts replaced (edges, faces, uvs, ranges, weights)
    kIndexPastEnd,     // such a number made one or two past the largest of its statement (just past its list)
    kBracketNumber,    // a number inside a token's brackets replaced (.wl[...], f[...], ma[...], og[...])
    kSwapPath,         // an attribute path changed for another that reads other values (".vt[" -> ".fc[")
    kDuplicateStatement,
    kDeleteStatement,
};

const char* DamageKindName(DamageKind kind);

struct DamageCase {
    DamageKind kind;
    std::uint64_t seed;  // chooses the places and the replacements
    double at;           // for the cuts: where, as a fraction of the text
};

// The text of one scene with its tokens and statements found once, so that many damaged copies can
// be made from it cheaply.
class SceneText {
public:
    explicit SceneText(std::string text);

    const std::string& Text() const { return text_; }
    // The damaged copy of the text for a case, and a one-line account of what was done.
    std::string Damage(const DamageCase& c, std::string* account) const;

private:
    struct Token {
        std::uint32_t begin, end;
    };
    struct Statement {
        std::uint32_t firstToken, endToken;  // tokens [firstToken, endToken)
    };

    bool IsNumberToken(const Token& t) const;
    std::string_view View(const Token& t) const { return std::string_view(text_).substr(t.begin, t.end - t.begin); }
    std::string Replace(std::size_t begin, std::size_t end, std::string_view with) const;

    std::string text_;
    std::vector<Token> tokens_;
    std::vector<Statement> statements_;
    std::vector<std::uint32_t> numberTokens_;    // tokens that hold a number
    std::vector<std::uint32_t> indexTokens_;     // numbers that the reader takes as indices or counts
    std::vector<long long> indexStatementMax_;   // per index token: the largest magnitude in its statement
    std::vector<std::uint32_t> quotedTokens_;    // tokens that begin with a double quote
    std::vector<std::uint32_t> bracketOpenings_;  // text offsets just after a "[" inside a token
    std::vector<std::uint32_t> pathTokens_;      // setAttr paths that a mutation can swap
};

// Numbers that hostile input uses where the reader expects an index, count, key or coordinate.
extern const std::vector<std::string_view> kHostileNumbers;
