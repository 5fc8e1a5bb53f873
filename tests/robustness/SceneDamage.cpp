// SceneDamage: deterministic damage to a scene text. Tokens and statements are found once per text;
// every damaged copy is the original with a few places changed, chosen by the case's seed.
#include "tests/robustness/SceneDamage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where an attribute path starts a swap, and what it may become: each of these reads other values
// (floats where ints are counted, edge lists where positions stand, weights where keys stand).
struct PathSwap {
    std::string_view from;
    std::string_view to;
};
constexpr PathSwap kPathSwaps[] = {
    {".vt[", ".fc["},        {".fc[", ".vt["},   {".ed[", ".fc["},           {".fc[", ".ed["},
    {".vt[", ".ed["},        {".ed[", ".wl[0].w["}, {".uvst[0].uvsp[", ".fc["}, {".uvst[0].uvsp[", ".ed["},
    {".wl[", ".fc["},        {".wl[", ".ktv["},  {".ktv[", ".wl[0].w["},     {".ktv[", ".fc["},
    {".iog[0].og[", ".fc["}, {".fc[", ".iog[0].og["}, {".t\"", ".bps\""},     {".bps\"", ".ktv[0:3]\""},
    {".r\"", ".fc[0]\""},    {".jo\"", ".ed[0]\""}, {".pt[", ".fc["},          {".ro\"", ".ed[0]\""},
};

// Bytes that mean something to the reader, for insertions and flips.
constexpr std::string_view kHostileBytes[] = {
    std::string_view("\0", 1), "\"", "[", "]", ";", "-", " ", "\n", "0", "9", ".", ":", "e", "\t",
    "-1", "f ", "mu ", "//", "createNode mesh ", "setAttr ", "connectAttr ", "\"", "\xff", "-type ",
};

// Paths whose numbers the reader turns into indices or counts of lists.
bool IsIndexPath(std::string_view inner) {
    static constexpr std::string_view kPaths[] = {".ed[", ".fc[", ".wl[", ".iog[", ".pt[", ".ro\"", ".ktv["};
    for (std::string_view p : kPaths) {
        if (inner.starts_with(p)) return true;
    }
    return false;
}

}  // namespace

const std::vector<std::string_view> kHostileNumbers = {
    "2147483647", "-1",     "4294967295", "1e39", "nan",         "-2147483648", "2147483648",
    "4294967296", "-4294967295", "99999999999999999999", "1e-39", "inf", "-nan", "0x7fffffff",
    "0xffffffff", "65535",  "65536",      "-0",   "100000",      "1e10",        "",
    "x",          "-65536", "255",        "256",  "-2",          "077777777777", "1.#QNAN",
};

std::uint64_t DamageRandom::Next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

const char* DamageKindName(DamageKind kind) {
    switch (kind) {
        case DamageKind::kTruncate: return "truncate";
        case DamageKind::kTruncateNumber: return "truncate-in-number";
        case DamageKind::kTruncateQuoted: return "truncate-in-quotes";
        case DamageKind::kTruncateBracket: return "truncate-in-brackets";
        case DamageKind::kFlipBytes: return "flip-bytes";
        case DamageKind::kInsertBytes: return "insert-bytes";
        case DamageKind::kHostileNumber: return "hostile-number";
        case DamageKind::kHostileIndex: return "hostile-index";
        case DamageKind::kIndexPastEnd: return "index-past-end";
        case DamageKind::kBracketNumber: return "bracket-number";
        case DamageKind::kSwapPath: return "swap-path";
        case DamageKind::kDuplicateStatement: return "duplicate-statement";
        case DamageKind::kDeleteStatement: return "delete-statement";
    }
    return "?";
}

SceneText::SceneText(std::string text) : text_(std::move(text)) {
    const std::uint32_t size = static_cast<std::uint32_t>(text_.size());
    for (std::uint32_t i = 0; i < size;) {
        while (i < size && IsSpace(text_[i])) ++i;
        const std::uint32_t begin = i;
        while (i < size && !IsSpace(text_[i])) ++i;
        if (i > begin) tokens_.push_back({begin, i});
    }

    // Statements end at a token that ends in ";".
    std::uint32_t first = 0;
    for (std::uint32_t t = 0; t < tokens_.size(); ++t) {
        if (text_[tokens_[t].end - 1] == ';') {
            statements_.push_back({first, t + 1});
            first = t + 1;
        }
    }
    if (first < tokens_.size()) statements_.push_back({first, static_cast<std::uint32_t>(tokens_.size())});

    for (std::uint32_t t = 0; t < tokens_.size(); ++t) {
        const std::string_view v = View(tokens_[t]);
        if (IsNumberToken(tokens_[t])) numberTokens_.push_back(t);
        if (v.front() == '"' && v.size() > 2) quotedTokens_.push_back(t);
        if (v.find('[') != std::string_view::npos) {
            bool inside = false;
            for (std::uint32_t k = 0; k < v.size(); ++k) {
                if (v[k] == '[') inside = true;
                if (v[k] == ']') inside = false;
                if (inside && (v[k] == '[' || v[k] == ':')) bracketOpenings_.push_back(tokens_[t].begin + k + 1);
            }
        }
    }

    for (const Statement& s : statements_) {
        if (View(tokens_[s.firstToken]) != "setAttr") continue;
        // The path: the first quoted token after the flags; "-s" takes its count along.
        std::uint32_t t = s.firstToken + 1;
        for (; t < s.endToken; ++t) {
            const std::string_view v = View(tokens_[t]);
            if (v == "-s" && t + 1 < s.endToken) {
                indexTokens_.push_back(t + 1);
                indexStatementMax_.push_back(std::atoll(std::string(View(tokens_[t + 1])).c_str()));
                ++t;
                continue;
            }
            if (v.front() == '"') break;
        }
        if (t >= s.endToken) continue;
        const std::string_view inner = View(tokens_[t]).substr(1);
        for (const PathSwap& swap : kPathSwaps) {
            if (inner.starts_with(swap.from)) {
                pathTokens_.push_back(t);
                break;
            }
        }
        if (!IsIndexPath(inner)) continue;
        long long largest = 0;
        for (std::uint32_t v = t + 1; v < s.endToken; ++v) {
            if (!IsNumberToken(tokens_[v])) continue;
            indexTokens_.push_back(v);
            const long long value = std::llabs(std::atoll(std::string(View(tokens_[v])).c_str()));
            if (value < (1LL << 40)) largest = std::max(largest, value);
        }
        indexStatementMax_.resize(indexTokens_.size(), largest);
    }
}

bool SceneText::IsNumberToken(const Token& t) const {
    std::string_view v = View(t);
    if (!v.empty() && v.back() == ';') v.remove_suffix(1);
    if (v.empty()) return false;
    bool digit = false;
    for (char c : v) {
        if (IsDigit(c)) digit = true;
        else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E') return false;
    }
    return digit;
}

std::string SceneText::Replace(std::size_t begin, std::size_t end, std::string_view with) const {
    std::string out;
    out.reserve(text_.size() - (end - begin) + with.size());
    out.append(text_, 0, begin);
    out.append(with);
    out.append(text_, end, std::string::npos);
    return out;
}

std::string SceneText::Damage(const DamageCase& c, std::string* account) const {
    DamageRandom random(c.seed);
    const std::size_t size = text_.size();
    const std::size_t point = std::min(size, static_cast<std::size_t>(c.at * static_cast<double>(size)));
    std::string note = DamageKindName(c.kind);
    // Appends the parts to the account after a space.
    auto say = [&note](std::initializer_list<std::string_view> parts) {
        note += ' ';
        for (std::string_view part : parts) note += part;
    };
    auto num = [](std::size_t n) { return std::to_string(n); };
    std::string out;

    // The token of a list nearest at or after point, or random when the list does not reach it.
    auto tokenNear = [&](const std::vector<std::uint32_t>& list) -> const Token* {
        if (list.empty()) return nullptr;
        auto it = std::lower_bound(list.begin(), list.end(), point,
                                   [this](std::uint32_t t, std::size_t p) { return tokens_[t].begin < p; });
        if (it == list.end()) it = list.begin() + static_cast<long>(random.Below(list.size()));
        return &tokens_[*it];
    };
    // Numbers replaced at up to count tokens drawn from list, from the last to the first so that
    // offsets stay valid.
    auto replaceTokens = [&](const std::vector<std::uint32_t>& list, int count) {
        if (list.empty()) return text_;
        std::vector<std::uint32_t> chosen;
        for (int k = 0; k < count; ++k) chosen.push_back(list[random.Below(list.size())]);
        std::sort(chosen.begin(), chosen.end());
        chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        std::string result = text_;
        for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
            const Token& t = tokens_[*it];
            std::size_t end = t.end;
            if (text_[end - 1] == ';') --end;  // keep the statement's end
            const std::string_view with = kHostileNumbers[random.Below(kHostileNumbers.size())];
            result.replace(t.begin, end - t.begin, with);
            say({"@", num(t.begin), "=", with});
        }
        return result;
    };

    switch (c.kind) {
        case DamageKind::kTruncate:
            out = text_.substr(0, point);
            say({"at ", num(point)});
            break;
        case DamageKind::kTruncateNumber:
        case DamageKind::kTruncateQuoted: {
            const Token* t = tokenNear(c.kind == DamageKind::kTruncateNumber ? numberTokens_ : quotedTokens_);
            std::size_t cut = point;
            if (t != nullptr) cut = t->begin + 1 + random.Below(std::max<std::size_t>(1, t->end - t->begin - 1));
            out = text_.substr(0, cut);
            say({"at ", num(cut)});
            break;
        }
        case DamageKind::kTruncateBracket: {
            std::size_t cut = point;
            auto it = std::lower_bound(bracketOpenings_.begin(), bracketOpenings_.end(), point);
            if (it != bracketOpenings_.end()) cut = *it + random.Below(3);
            cut = std::min(cut, size);
            out = text_.substr(0, cut);
            say({"at ", num(cut)});
            break;
        }
        case DamageKind::kFlipBytes: {
            out = text_;
            const int flips = 1 + static_cast<int>(random.Below(16));
            for (int k = 0; k < flips && !out.empty(); ++k) {
                const std::size_t at = random.Below(out.size());
                if (random.Below(2) == 0) {
                    out[at] = static_cast<char>(out[at] ^ (1 << random.Below(8)));
                } else {
                    const std::string_view b = kHostileBytes[random.Below(std::size(kHostileBytes))];
                    out[at] = b[0];
                }
                say({"@", num(at)});
            }
            break;
        }
        case DamageKind::kInsertBytes: {
            out = text_;
            const int inserts = 1 + static_cast<int>(random.Below(16));
            std::vector<std::size_t> places;
            for (int k = 0; k < inserts; ++k) places.push_back(random.Below(size + 1));
            std::sort(places.rbegin(), places.rend());
            for (std::size_t at : places) {
                const std::string_view b = kHostileBytes[random.Below(std::size(kHostileBytes))];
                out.insert(at, b);
                say({"@", num(at)});
            }
            break;
        }
        case DamageKind::kHostileNumber:
            out = replaceTokens(numberTokens_, 1 + static_cast<int>(random.Below(8)));
            break;
        case DamageKind::kHostileIndex:
            out = replaceTokens(indexTokens_.empty() ? numberTokens_ : indexTokens_, 1 + static_cast<int>(random.Below(4)));
            break;
        case DamageKind::kIndexPastEnd: {
            if (indexTokens_.empty()) {
                out = text_;
                break;
            }
            // One past, two past, or the complement of one past (a face entry walking it backwards).
            const std::size_t k = random.Below(indexTokens_.size());
            const long long largest = indexStatementMax_[k];
            const long long past[] = {largest + 1, largest + 2, -(largest + 2)};
            const std::string with = std::to_string(past[random.Below(3)]);
            const Token& t = tokens_[indexTokens_[k]];
            const std::size_t end = text_[t.end - 1] == ';' ? t.end - 1 : t.end;
            out = Replace(t.begin, end, with);
            say({"@", num(t.begin), "=", with});
            break;
        }
        case DamageKind::kBracketNumber: {
            if (bracketOpenings_.empty()) {
                out = text_;
                break;
            }
            const std::size_t at = bracketOpenings_[random.Below(bracketOpenings_.size())];
            std::size_t end = at;
            while (end < size && (IsDigit(text_[end]) || std::strchr("xXabcdefABCDEF+-", text_[end]) != nullptr) &&
                   text_[end] != '\0') {
                ++end;
            }
            const std::string_view with = kHostileNumbers[random.Below(kHostileNumbers.size())];
            out = Replace(at, end, with);
            say({"@", num(at), "=", with});
            break;
        }
        case DamageKind::kSwapPath: {
            if (pathTokens_.empty()) {
                out = text_;
                break;
            }
            const Token& t = tokens_[pathTokens_[random.Below(pathTokens_.size())]];
            const std::string_view inner = View(t).substr(1);
            std::vector<const PathSwap*> swaps;
            for (const PathSwap& swap : kPathSwaps) {
                if (inner.starts_with(swap.from)) swaps.push_back(&swap);
            }
            const PathSwap& swap = *swaps[random.Below(swaps.size())];
            out = Replace(t.begin + 1, t.begin + 1 + swap.from.size(), swap.to);
            say({"@", num(t.begin), " ", swap.from, "->", swap.to});
            break;
        }
        case DamageKind::kDuplicateStatement:
        case DamageKind::kDeleteStatement: {
            if (statements_.empty()) {
                out = text_;
                break;
            }
            // One statement, or a run of up to eight.
            const std::size_t s = random.Below(statements_.size());
            const std::size_t run = random.Below(4) == 0 ? 1 + random.Below(8) : 1;
            const std::size_t last = std::min(statements_.size() - 1, s + run - 1);
            const std::size_t begin = tokens_[statements_[s].firstToken].begin;
            const std::size_t end = tokens_[statements_[last].endToken - 1].end;
            if (c.kind == DamageKind::kDeleteStatement) {
                out = Replace(begin, end, "");
                say({"[", num(begin), ",", num(end), ")"});
            } else {
                // Right after itself, or before a random statement.
                std::size_t at = end;
                if (random.Below(2) == 0) at = tokens_[statements_[random.Below(statements_.size())].firstToken].begin;
                const std::string copy = text_.substr(begin, end - begin) + "\n";
                out = text_;
                out.insert(at, copy);
                say({"[", num(begin), ",", num(end), ") to ", num(at)});
            }
            break;
        }
    }
    if (account != nullptr) *account = note;
    return out;
}
