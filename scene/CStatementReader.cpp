// CStatementReader: the dispatch loop and the node list with its name index.
#include "scene/CStatementReader.h"

#include <new>

CStatementReader::CStatementReader(const char* text, size_t size, GrowableArray<CNode*>& nodes,
                                   NodeFactory& factory, SceneGraph* graph)
    : CStatementReader(text, CTextInput(text, size).End(), nodes, factory, graph) {}

CStatementReader::CStatementReader(const char* text, const char* end, GrowableArray<CNode*>& nodes,
                                   NodeFactory& factory, SceneGraph* graph)
    : input_(text, end), nodes_(nodes), factory_(factory), graph_(graph) {
    if (graph_ != nullptr) graph_->SetText(text, input_.End());
    byName_.Reserve(static_cast<size_t>(nodes_.GetSize()));
    for (int i = 0; i < nodes_.GetSize(); ++i) IndexNode(i);
}

void CStatementReader::IndexNode(int position) {
    const CNode* node = nodes_[position];
    if (node == nullptr || !node->name) return;
    // A node's parent is the node its parent name finds at this moment (parents come before their
    // children in a scene file); a node without a parent name is at the top.
    const int parent = node->parentName ? byName_.DeclaredParent(*node->parentName) : DagNameIndex::kTop;
    byName_.Add(position, *node->name, parent);
}

void CStatementReader::Run() {
    // Every handler returns having consumed what it uses (or stopped at text that is not a number
    // where it wanted one); what is left of its statement comes back here and is dropped token by
    // token until a keyword starts the next statement. Only the end of the text ends the loop.
    // Only tokens that begin with "c", "s" or "/" can be keywords or comments; the others are
    // dropped without being looked at one by one.
    std::string_view token;
    while (input_.SkipToTokenStartingWith('c', 's', '/') && input_.ReadToken(&token)) {
        if (token.size() >= 2 && token[0] == '/' && token[1] == '/') {
            input_.SkipComment();
        } else if (token == "createNode") {
            ReadCreateNode();
        } else if (token == "setAttr") {
            ReadSetAttr();
        } else if (token == "connectAttr") {
            ReadConnectAttr();
        } else if (token == "select") {
            ReadSelect();
        } else if (token == "currentUnit") {
            ReadCurrentUnit();
        }
    }
}

CNode* CStatementReader::FindNode(std::string_view name) const {
    const int position = byName_.Find(name);
    return position >= 0 ? nodes_[position] : nullptr;
}

bool CStatementReader::AddNode(CNode* node) {
    if (FAILED(nodes_.Add(node))) {
        // Out of memory: the node cannot be kept, and a scene without it is another scene.
        delete node;
        current_ = &placeholder_;
        throw std::bad_alloc();
    }
    IndexNode(nodes_.GetSize() - 1);  // keeps the first node of a name
    return true;
}

void CStatementReader::ReadCurrentUnit() {
    // "currentUnit -l centimeter -a degree -t film;": each flag with its value; the time, linear
    // and angular units are kept, and a unit that is no Maya unit changes nothing. Flags end at the
    // first token that is no flag or at the statement's ";". The nodes declared after it take its
    // linear and angular units (see ReadCreateNode).
    std::string_view token;
    for (;;) {
        input_.SkipWhiteSpace();
        if (input_.Peek() != '-') return;
        if (!input_.ReadToken(&token)) return;
        if (token.ends_with(';')) return;
        const bool time = token == "-t" || token == "-time";
        const bool linear = token == "-l" || token == "-linear";
        const bool angle = token == "-a" || token == "-angle";
        input_.SkipWhiteSpace();
        if (input_.Peek() == '-') continue;
        if (!input_.ReadToken(&token)) return;
        const bool ends = token.ends_with(';');
        if (ends) token.remove_suffix(1);
        if (token.size() >= 2 && token.front() == '"' && token.back() == '"') token = token.substr(1, token.size() - 2);
        if (time) {
            const double rate = TimeUnitFramesPerSecond(token);
            if (rate > 0.0) units_.framesPerSecond = rate;
        } else if (linear) {
            const double centimetres = LinearUnitCentimetres(token);
            if (centimetres > 0.0) units_.centimetresPerUnit = centimetres;
        } else if (angle) {
            const double degrees = AngularUnitDegrees(token);
            if (degrees > 0.0) units_.degreesPerUnit = degrees;
        }
        if (ends) return;
    }
}
