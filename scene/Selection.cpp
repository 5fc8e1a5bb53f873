// The select handler: Maya writes the values of its default nodes (":time1", ":lambert1",
// ":initialShadingGroup", ...) as "select -ne NAME;" followed by setAttr lines addressed to it.
#include <string>

#include "scene/CStatementReader.h"
#include "scene/TokenText.h"

namespace {

// A token that starts a statement of its own in the dispatch loop.
bool IsStatementStart(std::string_view token) {
    return token.starts_with("//") || token == "createNode" || token == "setAttr" || token == "connectAttr" ||
           token == "select";
}

}  // namespace

void CStatementReader::ReadSelect() {
    // The first name after the flags becomes the current node: the node of that name when one was
    // created, else the placeholder, so that the values that follow reach no other node. Further
    // names are dropped with the rest of the statement; "-d" / "-cl" (deselect, clear) and a select
    // without a name leave the placeholder current.
    current_ = &placeholder_;
    graphCurrent_ = SceneGraph::kNone;
    bool deselect = false;
    std::string_view token;
    for (;;) {
        input_.SkipWhiteSpace();
        if (input_.Peek() != '-') break;
        if (!input_.ReadToken(&token)) return;
        const bool ends = token.ends_with(';');
        if (ends) token.remove_suffix(1);
        if (token == "-d" || token == "-deselect" || token == "-cl" || token == "-clear") deselect = true;
        if (ends) return;
    }
    // A keyword here begins the next statement (this one lost its name and ";"): it stays unread.
    CTextInput ahead = input_;
    if (!ahead.ReadToken(&token) || IsStatementStart(token)) return;
    input_ = ahead;
    if (deselect) return;
    if (token.ends_with(';')) token.remove_suffix(1);
    if (token.starts_with('"')) TextBetween(token, '"', '"', &token);
    if (token.empty()) return;
    if (graph_ != nullptr) {
        // A node the file never declared (Maya's default nodes) joins the graph here, so that its
        // values and connections are kept.
        graphCurrent_ = graph_->Find(token);
        if (graphCurrent_ == SceneGraph::kNone) graphCurrent_ = graph_->AddNode({}, &token, nullptr);
    }
    // A leading ":" names the root namespace: ":time1" and "time1" are one node.
    CNode* node = FindNode(token);
    if (node == nullptr && token.front() == ':') node = FindNode(token.substr(1));
    if (node == nullptr && token.front() != ':') node = FindNode(":" + std::string(token));
    if (node != nullptr) current_ = node;
}
