// The setAttr handler: reads the statement's flags and attribute path, and for each attribute path
// that the viewer uses reads the values in that attribute's syntax and hands them to the current node.
#include <bit>
#include <cstdint>
#include <new>

#include "scene/AttributeNames.h"
#include "scene/CStatementReader.h"
#include "scene/NumberText.h"
#include "scene/SetAttrPrefetch.h"
#include "scene/TokenText.h"
#include "system/TextConversion.h"

namespace {

// Reads the values that follow one recognised path and passes them to node. A read that fails
// ends the row at once; the rest of the statement goes back to the dispatch loop.
// secondsToFrames: the scene's frames per second, for values written in seconds.
using RowReader = void (*)(CTextInput& in, CNode& node, std::string_view path, double secondsToFrames);

struct AttributeRow {
    std::string_view text;  // the path as written, without its double quotes
    bool prefix;            // matches a path that begins with text; else only the whole path
    RowReader read;
    // Its reader makes only calls that a read ahead records (see ValueRecorder) and needs nothing
    // of the reader's state: the values may be read ahead of the reader.
    bool readAhead = false;
};

// A token that is exactly ";".
bool IsSemicolon(std::string_view token) { return token == ";"; }

// The type flag before values: one token, and when it is "-type" the type name after it.
bool ReadTypeFlag(CTextInput& in) {
    std::string_view token;
    if (!in.ReadToken(&token)) return false;
    if (token == "-type" && !in.ReadToken(&token)) return false;
    return true;
}

// True when the next character after white space closes the statement (";").
bool AtStatementEnd(CTextInput& in) {
    in.SkipWhiteSpace();
    return in.Peek() == ';';
}

// ".iog[0].og[": the object group's face ranges, a component list of "f[first]" / "f[first:last]".
void ReadComponentList(CTextInput& in, CNode& node, std::string_view path, double) {
    std::string_view groupText;
    TextBetween(path.substr(path.find(".og")), '[', ']', &groupText);
    const int group = static_cast<int>(IndexUnsigned(groupText));
    std::string_view token;
    if (!in.ReadToken(&token) || token != "-type") return;
    if (!in.ReadToken(&token) || token != "\"componentList\"") return;
    std::uint32_t count = 0;
    if (!in.ReadUnsigned(&count)) return;
    for (std::uint32_t k = 0; k < count; ++k) {
        if (!in.ReadToken(&token)) return;
        if (!token.starts_with("\"f[")) continue;  // other components count but are dropped
        std::string_view range, rest;
        TextBetween(token, '[', ']', &range);
        const int first = IndexSigned(range, &rest);
        const int last = rest.starts_with(':') ? static_cast<int>(IndexUnsigned(rest.substr(1))) : first;
        node.AssignFaces(first, last, group);
    }
}

// ".vt[": vertex positions, float triples up to ";", appended whatever range the path names.
void ReadVertices(CTextInput& in, CNode& node, std::string_view, double) {
    while (!AtStatementEnd(in)) {
        float x, y, z;
        if (!in.ReadFloat(&x) || !in.ReadFloat(&y) || !in.ReadFloat(&z)) return;
        node.AddVertex(x, y, z);
    }
}

// ".ed[": edges, an optional type flag, then int triples (two vertices and the edge flag) up to ";".
void ReadEdges(CTextInput& in, CNode& node, std::string_view, double) {
    in.SkipWhiteSpace();
    if (in.Peek() == '-') {
        std::string_view token;
        if (!in.ReadToken(&token)) return;
        if (token == "-type" && !in.ReadToken(&token)) return;
    }
    while (!AtStatementEnd(in)) {
        std::int32_t a, b, flag;
        if (!in.ReadInt(&a) || !in.ReadInt(&b) || !in.ReadInt(&flag)) return;
        node.AddEdge(a, b, flag);
    }
}

// ".uvst[0].uvsp[": texture coordinates of set 0, float pairs up to a token ";". The u of each
// pair is read as a token, so only a lone ";" token ends the list.
void ReadUVs(CTextInput& in, CNode& node, std::string_view, double) {
    std::string_view token;
    if (!in.ReadToken(&token)) return;
    if (token == "-type") {
        if (!in.ReadToken(&token) || token != "\"float2\"") return;
        if (!in.ReadToken(&token)) return;
    }
    float u = 0.0f;
    ParseFloat(token.data(), token.data() + token.size(), &u);
    while (!IsSemicolon(token)) {
        // u: the token's leading number; text after it is ignored, and no number gives 0.
        float v;
        if (!in.ReadFloat(&v)) return;
        node.AddUV(u, v);
        if (!in.ReadTokenWithFloat(&token, &u)) return;
    }
}

// Reads count ints into list; false when one cannot be read. Out of memory throws std::bad_alloc.
bool ReadIntList(CTextInput& in, GrowableArray<int>& list) {
    std::uint32_t count = 0;
    if (!in.ReadUnsigned(&count)) return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::int32_t value;
        if (!in.ReadInt(&value)) return false;
        if (FAILED(list.Add(value))) throw std::bad_alloc();
    }
    return true;
}

// ".fc[": face records up to ";": "f" (count, signed edge indices) and "mu" (set, count,
// texture-coordinate indices). Every other token, the type flag and other records, is dropped; a
// dropped token that carries the statement's ";" (the last number of an "mc" colour record, say)
// ends the list there, so the statements after it are not read as face records.
void ReadFaces(CTextInput& in, CNode& node, std::string_view, double) {
    GrowableArray<int> list;  // one face record at a time; its buffer is reused from face to face
    for (;;) {
        if (AtStatementEnd(in)) {
            node.PadFaceUVs();
            return;
        }
        std::string_view token;
        if (!in.ReadToken(&token)) return;
        if (token == "f") {
            node.PadFaceUVs();
            list.Empty();
            if (!ReadIntList(in, list)) return;
            node.AddFaceEdges(list);
            node.EndFace();
        } else if (token == "mu") {
            if (!in.ReadToken(&token)) return;  // the set number is not used
            list.Empty();
            if (!ReadIntList(in, list)) return;
            node.AddFaceUVs(list);
        } else if (token.ends_with(';')) {
            node.PadFaceUVs();
            return;
        }
    }
}

// ".c", ".t", ".s", ".jo", ".r": a type flag, then three floats for the row's operation.
template <void (CNode::*Set)(float, float, float)>
void ReadTriple(CTextInput& in, CNode& node, std::string_view, double) {
    float x, y, z;
    if (!ReadTypeFlag(in) || !in.ReadFloat(&x) || !in.ReadFloat(&y) || !in.ReadFloat(&z)) return;
    (node.*Set)(x, y, z);
}

// ".bps": a type flag, then sixteen floats, the matrix row after row.
void ReadBindPose(CTextInput& in, CNode& node, std::string_view, double) {
    if (!ReadTypeFlag(in)) return;
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i) {
        if (!in.ReadFloat(&m.m[i / 4][i % 4])) return;
    }
    node.SetBindPose(m);
}

// ".ftn": a type flag, then a texture file name between double quotes, taken character for
// character (no escapes) and kept to its first 255 characters. An unquoted value passes nothing.
void ReadTextureFile(CTextInput& in, CNode& node, std::string_view, double) {
    if (!ReadTypeFlag(in)) return;
    in.SkipWhiteSpace();
    const int c = in.Get();
    std::string_view text;
    if (c == '"') {
        if (!in.ReadUntil('"', &text)) return;
        node.SetTextureFile(BytesToWide(text));
    } else if (c != CTextInput::kEnd) {
        in.ReadToken(&text);
    }
}

// ".ktv[": animation keys, float pairs (time, value) up to ";".
void ReadKeys(CTextInput& in, CNode& node, std::string_view, double) {
    while (!AtStatementEnd(in)) {
        float t, v;
        if (!in.ReadFloat(&t) || !in.ReadFloat(&v)) return;
        node.AddKeyAt(t, v);
    }
}

// ".wl[A:B].w" (or ".wl[A].w"), the compact form: for each vertex A to B in turn, a count n and n
// pairs (influence, weight), the statement's ";" ending the records early. A bare ".wl[i].w" with
// nothing before its ";" passes nothing.
void ReadCompactWeights(CTextInput& in, CNode& node, std::string_view path, double) {
    std::string_view range, rest;
    TextBetween(path, '[', ']', &range);
    const std::uint32_t first = IndexUnsigned(range, &rest);
    const std::uint32_t last = rest.starts_with(':') ? IndexUnsigned(rest.substr(1)) : first;
    for (std::uint64_t vertex = first; vertex <= last && vertex <= INT32_MAX; ++vertex) {
        if (AtStatementEnd(in)) return;
        std::uint32_t count = 0;
        if (!in.ReadUnsigned(&count)) return;
        for (std::uint32_t k = 0; k < count; ++k) {
            std::int32_t influence;
            float w;
            if (!in.ReadInt(&influence) || !in.ReadFloat(&w)) return;
            node.AddWeight(static_cast<int>(vertex), influence, w);
        }
    }
}

// ".wl[": skin weights of one vertex: the list index from the path's first bracket, the influence
// range from the bracket after its last point, then one float per influence. A path that ends in
// "].w" holds the compact form of many vertices instead.
void ReadWeights(CTextInput& in, CNode& node, std::string_view path, double) {
    if (path.ends_with("].w\"")) {
        ReadCompactWeights(in, node, path, 0.0);
        return;
    }
    std::string_view listText, range, rest;
    TextBetween(path, '[', ']', &listText);
    const std::uint32_t list = IndexUnsigned(listText);
    if (!TextBetween(path.substr(path.rfind('.')), '[', ']', &range)) return;
    const std::uint32_t first = IndexUnsigned(range, &rest);
    const std::uint32_t last = rest.starts_with(':') ? IndexUnsigned(rest.substr(1)) : first;
    if (first > last) return;
    for (std::uint64_t i = first; i <= last; ++i) {
        float w;
        if (!in.ReadFloat(&w)) return;
        node.AddWeight(static_cast<int>(list), static_cast<int>(i), w);
    }
}

// ".pt[A:B]" (or ".pt[A]"): vertex tweaks of a mesh, an optional type flag, then one float triple
// per vertex A to B, up to ";".
void ReadTweaks(CTextInput& in, CNode& node, std::string_view path, double) {
    std::string_view range, rest;
    TextBetween(path, '[', ']', &range);
    const std::uint32_t first = IndexUnsigned(range, &rest);
    const std::uint32_t last = rest.starts_with(':') ? IndexUnsigned(rest.substr(1)) : first;
    in.SkipWhiteSpace();
    if (in.Peek() == '-') {
        std::string_view token;
        if (!in.ReadToken(&token)) return;
        if (token == "-type" && !in.ReadToken(&token)) return;
    }
    for (std::uint64_t vertex = first; vertex <= last && vertex <= INT32_MAX; ++vertex) {
        if (AtStatementEnd(in)) return;
        float x, y, z;
        if (!in.ReadFloat(&x) || !in.ReadFloat(&y) || !in.ReadFloat(&z)) return;
        node.SetTweak(static_cast<int>(vertex), x, y, z);
    }
}

// ".kit[A:B]", ".kot[", ".kix[", ".kiy[", ".kox[", ".koy[": one value per key A to B, up to ";".
// Tangent x values are written in seconds and passed in frames.
template <KeyTangent Part>
void ReadKeyTangents(CTextInput& in, CNode& node, std::string_view path, double secondsToFrames) {
    std::string_view range, rest;
    if (!TextBetween(path, '[', ']', &range)) return;
    const std::uint32_t first = IndexUnsigned(range, &rest);
    const std::uint32_t last = rest.starts_with(':') ? IndexUnsigned(rest.substr(1)) : first;
    const bool inFrames = Part == KeyTangent::kInX || Part == KeyTangent::kOutX;
    for (std::uint64_t key = first; key <= last && key <= INT32_MAX; ++key) {
        if (AtStatementEnd(in)) return;
        float value;
        if (!in.ReadFloat(&value)) return;
        if (inFrames) value = static_cast<float>(value * secondsToFrames);
        node.SetKeyTangent(Part, static_cast<int>(key), value);
    }
}

// One token, a glued ";" allowed: "yes"/"on"/"true" or a number; false when none is there.
bool ReadSingleValue(CTextInput& in, std::string_view* token) {
    if (!in.ReadToken(token)) return false;
    if (token->ends_with(';')) token->remove_suffix(1);
    return !token->empty();
}

// ".tan": the curve's tangent type, an integer.
void ReadTangentType(CTextInput& in, CNode& node, std::string_view, double) {
    std::string_view token;
    if (!ReadSingleValue(in, &token)) return;
    std::int32_t type = 0;
    const NumberRead read = ParseInt(token.data(), token.data() + token.size(), &type);
    if (read.status == NumberStatus::kOk && read.end == token.data() + token.size()) node.SetTangentType(type);
}

// ".pre", ".pst": how the curve goes on before its first key and after its last, an integer.
template <bool Post>
void ReadInfinity(CTextInput& in, CNode& node, std::string_view, double) {
    std::string_view token;
    if (!ReadSingleValue(in, &token)) return;
    std::int32_t type = 0;
    const NumberRead read = ParseInt(token.data(), token.data() + token.size(), &type);
    if (read.status == NumberStatus::kOk && read.end == token.data() + token.size()) node.SetInfinity(Post, type);
}

// ".wgt": whether the curve's tangents are weighted.
void ReadWeightedTangents(CTextInput& in, CNode& node, std::string_view, double) {
    std::string_view token;
    if (!ReadSingleValue(in, &token)) return;
    node.SetWeightedTangents(token == "yes" || token == "on" || token == "true" || token == "1");
}

// ".v", ".ssc": a boolean, "yes"/"no" (or "on"/"off", "true"/"false", 1/0).
template <void (CNode::*Set)(bool)>
void ReadBoolean(CTextInput& in, CNode& node, std::string_view, double) {
    std::string_view token;
    if (!ReadSingleValue(in, &token)) return;
    if (token == "yes" || token == "on" || token == "true" || token == "1") (node.*Set)(true);
    else if (token == "no" || token == "off" || token == "false" || token == "0") (node.*Set)(false);
}

// ".ro": a rotate order, taken only from a single token that is an integer 0 to 5 (a glued ";"
// allowed). Any other token (a shading group's "yes") passes nothing.
void ReadRotateOrder(CTextInput& in, CNode& node, std::string_view, double) {
    std::string_view token;
    if (!in.ReadToken(&token)) return;
    if (token.ends_with(';')) token.remove_suffix(1);
    if (token.size() == 1 && token[0] >= '0' && token[0] <= '5') node.SetRotateOrder(token[0] - '0');
}

// The attribute paths the viewer uses. Prefix rows end in "[" and whole rows hold none, so no path
// matches two rows.
constexpr AttributeRow kRows[] = {
    {".iog[0].og[", true, ReadComponentList, true},
    {".vt[", true, ReadVertices, true},
    {".ed[", true, ReadEdges, true},
    {".uvst[0].uvsp[", true, ReadUVs, true},
    {".fc[", true, ReadFaces, true},
    {".c", false, ReadTriple<&CNode::SetColor>},
    {".ftn", false, ReadTextureFile},
    {".t", false, ReadTriple<&CNode::SetTranslate>},
    {".s", false, ReadTriple<&CNode::SetScale>},
    {".jo", false, ReadTriple<&CNode::SetJointOrient>},
    {".r", false, ReadTriple<&CNode::SetRotate>},
    {".bps", false, ReadBindPose},
    {".ktv[", true, ReadKeys, true},
    {".wl[", true, ReadWeights, true},
    {".pt[", true, ReadTweaks, true},
    {".ro", false, ReadRotateOrder},
    {".kit[", true, ReadKeyTangents<KeyTangent::kInType>},
    {".kot[", true, ReadKeyTangents<KeyTangent::kOutType>},
    {".kix[", true, ReadKeyTangents<KeyTangent::kInX>},
    {".kiy[", true, ReadKeyTangents<KeyTangent::kInY>},
    {".kox[", true, ReadKeyTangents<KeyTangent::kOutX>},
    {".koy[", true, ReadKeyTangents<KeyTangent::kOutY>},
    {".tan", false, ReadTangentType},
    {".rp", false, ReadTriple<&CNode::SetRotatePivot>},
    {".sp", false, ReadTriple<&CNode::SetScalePivot>},
    {".rpt", false, ReadTriple<&CNode::SetRotatePivotTranslate>},
    {".spt", false, ReadTriple<&CNode::SetScalePivotTranslate>},
    {".sh", false, ReadTriple<&CNode::SetShear>},
    {".ra", false, ReadTriple<&CNode::SetRotateAxis>},
    {".v", false, ReadBoolean<&CNode::SetVisibility>},
    {".ssc", false, ReadBoolean<&CNode::SetSegmentScaleCompensate>},
    {".wgt", false, ReadWeightedTangents},
    {".pre", false, ReadInfinity<false>},
    {".pst", false, ReadInfinity<true>},
};

// The row of a path token (double quotes included), or null.
const AttributeRow* FindRow(std::string_view path) {
    if (path.size() < 2 || path[0] != '"') return nullptr;
    const std::string_view inner = path.substr(1);
    for (const AttributeRow& row : kRows) {
        if (row.prefix ? inner.starts_with(row.text)
                       : inner.size() == row.text.size() + 1 && inner.starts_with(row.text) && inner.back() == '"') {
            return &row;
        }
    }
    return nullptr;
}

// The flags of a setAttr statement and its attribute path. "-s" takes the element count with
// it. Any other flag goes alone, or with its value word when one follows before the quoted path:
// Maya writes "-ch 24" (capacity hint) on every face list and "-k off", "-l on", "-size 3"
// elsewhere, and taking such a word for the path would drop the statement's values. False when the
// text ends first.
bool ReadSetAttrHead(CTextInput& in, std::string_view* path) {
    std::string_view token;
    for (;;) {
        in.SkipWhiteSpace();
        if (in.Peek() != '-') break;
        if (!in.ReadToken(&token)) return false;
        if (token == "-s") {
            if (!in.ReadToken(&token)) return false;
            continue;
        }
        in.SkipWhiteSpace();
        const int next = in.Peek();
        if (next != '"' && next != '-' && next != ';' && next != CTextInput::kEnd && !in.ReadToken(&token)) return false;
    }
    return in.ReadToken(path);
}

// The node calls of read-ahead values: one word of operation and count (low four bits the
// operation), then the operands, floats as their bits. Runs of one kind of call share one word.
enum Op : std::uint32_t { kVertex, kEdge, kUV, kFaceEdges, kFaceUVs, kEndFace, kPadFaceUVs, kAssignFaces, kWeight, kKeyAt, kTweak };

// Records the calls of the rows that read ahead, in order.
class ValueRecorder final : public CNode {
public:
    explicit ValueRecorder(std::vector<std::uint32_t>& ops) : ops_(ops) {}

    void AddVertex(float x, float y, float z) override { Run(kVertex, {Bits(x), Bits(y), Bits(z)}); }
    void AddEdge(int first, int second, int flag) override { Run(kEdge, {Word(first), Word(second), Word(flag)}); }
    void AddUV(float u, float v) override { Run(kUV, {Bits(u), Bits(v)}); }
    void AddFaceEdges(const GrowableArray<int>& edges) override { List(kFaceEdges, edges); }
    void AddFaceUVs(const GrowableArray<int>& uvs) override { List(kFaceUVs, uvs); }
    void EndFace() override { Single(kEndFace); }
    void PadFaceUVs() override { Single(kPadFaceUVs); }
    void AssignFaces(int first, int last, int group) override { Run(kAssignFaces, {Word(first), Word(last), Word(group)}); }
    void AddWeight(int vertex, int influence, float weight) override {
        Run(kWeight, {Word(vertex), Word(influence), Bits(weight)});
    }
    void AddKeyAt(float time, float value) override { Run(kKeyAt, {Bits(time), Bits(value)}); }
    void SetTweak(int index, float x, float y, float z) override { Run(kTweak, {Word(index), Bits(x), Bits(y), Bits(z)}); }

private:
    static std::uint32_t Bits(float v) { return std::bit_cast<std::uint32_t>(v); }
    static std::uint32_t Word(int v) { return static_cast<std::uint32_t>(v); }

    void Run(Op op, std::initializer_list<std::uint32_t> operands) {
        if (run_ != kNoRun && (ops_[run_] & 15u) == op && ops_[run_] < 0xFFFFFFF0u) {
            ops_[run_] += 16;
        } else {
            run_ = ops_.size();
            ops_.push_back(op | 16u);
        }
        ops_.insert(ops_.end(), operands);
    }
    void Single(Op op) {
        run_ = kNoRun;
        ops_.push_back(op);
    }
    void List(Op op, const GrowableArray<int>& list) {
        run_ = kNoRun;
        const int n = list.GetSize();
        ops_.push_back(op | static_cast<std::uint32_t>(n) << 4);
        for (int k = 0; k < n; ++k) ops_.push_back(Word(list[k]));
    }

    static constexpr size_t kNoRun = ~size_t{0};
    std::vector<std::uint32_t>& ops_;
    size_t run_ = kNoRun;
};

}  // namespace

bool PrefetchSetAttr(CTextInput& in, PrefetchedSetAttr* out, std::vector<std::uint32_t>& ops) {
    out->key = in.Position();
    std::string_view token;
    if (!ReadSetAttrHead(in, &token)) return false;
    out->path = token;
    out->pathEnd = in.Position();
    out->canonicalInPlace = SceneGraph::CanonicalInPlace(token, &out->canonical);
    std::string scratch;
    const AttributeRow* row = FindRow(ShortAttributePath(token, &scratch));
    if (row == nullptr) {
        out->values = PrefetchedSetAttr::Values::kNone;
    } else if (!row->readAhead) {
        out->values = PrefetchedSetAttr::Values::kInPlace;
    } else {
        out->values = PrefetchedSetAttr::Values::kPlayed;
        out->opBegin = static_cast<std::uint32_t>(ops.size());
        ValueRecorder recorder(ops);
        row->read(in, recorder, ShortAttributePath(token, &scratch), 0.0);
        out->opEnd = static_cast<std::uint32_t>(ops.size());
        out->valuesEnd = in.Position();
    }
    return true;
}

void PlayPrefetchedValues(const std::uint32_t* ops, std::uint32_t begin, std::uint32_t end, CNode& node) {
    auto f = [ops](std::uint32_t i) { return std::bit_cast<float>(ops[i]); };
    auto n = [ops](std::uint32_t i) { return static_cast<int>(ops[i]); };
    // Runs go to the node whole; a run's count fits an int (at most 2^28).
    for (std::uint32_t i = begin; i < end;) {
        const std::uint32_t op = ops[i] & 15u, count = ops[i] >> 4;
        ++i;
        switch (op) {
            case kVertex:
                node.AddVertexRun(ops + i, static_cast<int>(count));
                i += 3 * count;
                break;
            case kEdge:
                node.AddEdgeRun(ops + i, static_cast<int>(count));
                i += 3 * count;
                break;
            case kUV:
                node.AddUVRun(ops + i, static_cast<int>(count));
                i += 2 * count;
                break;
            case kFaceEdges:
            case kFaceUVs:
                if (op == kFaceEdges) node.AddFaceEdgeList(ops + i, static_cast<int>(count));
                else node.AddFaceUVList(ops + i, static_cast<int>(count));
                i += count;
                break;
            case kEndFace: node.EndFace(); break;
            case kPadFaceUVs: node.PadFaceUVs(); break;
            case kAssignFaces:
                for (std::uint32_t k = 0; k < count; ++k, i += 3) node.AssignFaces(n(i), n(i + 1), n(i + 2));
                break;
            case kWeight:
                node.AddWeightRun(ops + i, static_cast<int>(count));
                i += 3 * count;
                break;
            case kKeyAt:
                for (std::uint32_t k = 0; k < count; ++k, i += 2) node.AddKeyAt(f(i), f(i + 1));
                break;
            case kTweak:
                for (std::uint32_t k = 0; k < count; ++k, i += 4) node.SetTweak(n(i), f(i + 1), f(i + 2), f(i + 3));
                break;
            default: return;
        }
    }
}

void CStatementReader::ReadSetAttr() {
    std::string_view token;
    // A statement read ahead: its path and values are taken from there, and reading goes on where
    // reading its values in place would have left the input.
    const PrefetchedSetAttr* ahead = prefetch_ != nullptr ? prefetch_->Find(input_.Position()) : nullptr;
    if (ahead != nullptr) {
        token = ahead->path;
        input_.Seek(ahead->pathEnd);
    } else if (!ReadSetAttrHead(input_, &token)) {
        return;
    }
    if (graph_ != nullptr) {
        if (ahead != nullptr && ahead->canonicalInPlace) graph_->AddAttribute(graphCurrent_, token, input_.Position(), ahead->canonical);
        else graph_->AddAttribute(graphCurrent_, token, input_.Position());
    }
    if (ahead != nullptr && ahead->values != PrefetchedSetAttr::Values::kInPlace) {
        if (ahead->values == PrefetchedSetAttr::Values::kPlayed) {
            prefetch_->Play(*ahead, *current_);
            input_.Seek(ahead->valuesEnd);
        }
        return;
    }
    // A path written with long names (".translate", ".keyTimeValue[0:2]") is read as its short form.
    std::string scratch;
    token = ShortAttributePath(token, &scratch);
    // Tangent lengths are written in seconds of the scene's time unit (film when it states none).
    const double secondsToFrames = units_.framesPerSecond > 0.0 ? units_.framesPerSecond : 24.0;
    if (const AttributeRow* row = FindRow(token)) row->read(input_, *current_, token, secondsToFrames);
}
