// CStatementReader: the dispatch loop and the node list with its name index.
#include "scene/CStatementReader.h"

CStatementReader::CStatementReader(const char* text, size_t size, GrowableArray<CNode*>& nodes,
                                   NodeFactory& factory)
    : input_(text, size), nodes_(nodes), factory_(factory) {
    byName_.Reserve(static_cast<size_t>(nodes_.GetSize()));
    for (CNode* node : nodes_) byName_.Add(node);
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
        }
    }
}

CNode* CStatementReader::FindNode(std::u16string_view name) const { return byName_.Find(name); }

void CStatementReader::AddNode(CNode* node) {
    if (FAILED(nodes_.Add(node))) {
        // Out of memory: the node cannot be kept; what follows goes to the placeholder.
        delete node;
        current_ = &placeholder_;
        return;
    }
    byName_.Add(node);  // keeps the first node of a name
}
