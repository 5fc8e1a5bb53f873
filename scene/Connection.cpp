// The connectAttr handler: finds both named nodes and tells each the node on the other end and
// its own attribute of the connection.
#include <memory>
#include <string>

#include "nodes/CNodeShadingEngine.h"
#include "scene/AttributeNames.h"
#include "scene/CStatementReader.h"
#include "scene/TokenText.h"
#include "system/TextConversion.h"

namespace {

// An operand "node.attribute": the node name between the first double quote and the first point
// after it, the attribute between the first point and the next double quote (or the token's end).
// False for an operand without a double quote or without a point after it: it names no node.
bool SplitOperand(std::string_view operand, std::string_view* node, std::u16string* attribute) {
    if (!TextBetween(operand, '"', '.', node)) return false;
    std::string_view attr;
    TextBetween(operand, '.', '"', &attr);
    // Plugs written with long names ("translateX", "instObjGroups[0].objectGroups[1]") reach the
    // nodes in their short form.
    std::string scratch;
    *attribute = BytesToWide(ShortAttributePath(attr, &scratch));
    return true;
}

}  // namespace

void CStatementReader::ReadConnectAttr() {
    if (graph_ != nullptr) RecordConnection(input_);
    std::string_view sourceOperand, destinationOperand;
    if (!input_.ReadToken(&sourceOperand)) return;
    if (!input_.ReadToken(&destinationOperand)) return;
    std::string_view sourceName, destinationName;
    std::u16string sourceAttribute, destinationAttribute;
    if (!SplitOperand(sourceOperand, &sourceName, &sourceAttribute)) return;
    if (!SplitOperand(destinationOperand, &destinationName, &destinationAttribute)) return;
    CNode* source = FindNode(sourceName);
    if (source == nullptr) source = FindDefaultNode(sourceName);
    CNode* destination = FindNode(destinationName);
    if (destination == nullptr) destination = FindDefaultNode(destinationName);
    if (source == nullptr || destination == nullptr) return;
    destination->ConnectInput(source, destinationAttribute, sourceAttribute);
    destination->Connect(source, destinationAttribute);
    source->Connect(destination, sourceAttribute);
}

CNode* CStatementReader::FindDefaultNode(std::string_view name) {
    // Maya's default shading group is in every scene without being declared, and so is its
    // material, lambert1. A shape connected to it draws with the scene's default material (lambert1
    // as a new scene has it), not as an unconnected group would: the group is made on its first
    // connection, as a shading group without a material of the file's. ":" names the root
    // namespace, so ":initialShadingGroup" and "initialShadingGroup" are one node.
    if (name.starts_with(':')) name.remove_prefix(1);
    if (name != "initialShadingGroup") return nullptr;
    if (CNode* node = FindNode(name)) return node;
    auto group = std::make_unique<CNodeShadingEngine>();
    group->name = std::string(name);
    CNode* made = group.get();
    AddNode(group.release());  // throws when the node cannot be kept
    return made;
}

void CStatementReader::RecordConnection(CTextInput ahead) {
    // Flags may stand before the operands ("-f", "-l on"); each is dropped with the word after it
    // when that word is neither quoted nor a flag. Two quoted operands must follow.
    std::string_view token;
    for (;;) {
        ahead.SkipWhiteSpace();
        if (ahead.Peek() != '-') break;
        if (!ahead.ReadToken(&token) || token.ends_with(';')) return;
        ahead.SkipWhiteSpace();
        const int next = ahead.Peek();
        if (next != '"' && next != '-' && next != ';' && next != CTextInput::kEnd && !ahead.ReadToken(&token)) return;
    }
    std::string_view source, destination;
    if (!ahead.ReadToken(&source) || source.ends_with(';') || !ahead.ReadToken(&destination)) return;
    graph_->AddConnection(source, destination);
}
