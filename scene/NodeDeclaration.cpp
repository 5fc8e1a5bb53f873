// The createNode handler: makes the node of the declared type, reads its name and parent name,
// appends it to the node list and makes it the node that assignments go to.
#include <memory>
#include <new>

#include "nodes/CNodeFile.h"
#include "scene/CStatementReader.h"
#include "scene/TokenText.h"

void CStatementReader::ReadCreateNode() {
    std::string_view type;
    if (!input_.ReadToken(&type)) return;
    if (graph_ != nullptr) RecordNode(type);
    CNode* node = nullptr;
    // The new node is owned here until the node list takes it: copying its names may run out of
    // memory first.
    std::unique_ptr<CNode> made;
    switch (factory_.Create(type, &node)) {
        case NodeFactory::Outcome::kNode:
            made.reset(node);
            current_ = node;
            // The node converts the distances and angles that reach it from the units in force where
            // it is declared (a referenced file's text may state units of its own).
            node->SetValueUnits(units_.centimetresPerUnit, units_.degreesPerUnit);
            ReadNodeFlags(input_, node);
            if (AddNode(made.release()) && graph_ != nullptr) graph_->SetBuilt(graphCurrent_, node);
            break;
        case NodeFactory::Outcome::kKeepCurrent:
            break;
        case NodeFactory::Outcome::kFileNode:
            // "file": a texture's file name that follows still reaches the node declared before it,
            // and the file node keeps it too, for the materials that a connection wires it to.
            node = new CNodeFile(current_);
            made.reset(node);
            current_ = node;
            ReadNodeFlags(input_, node);
            if (AddNode(made.release()) && graph_ != nullptr) graph_->SetBuilt(graphCurrent_, node);
            break;
        case NodeFactory::Outcome::kPlaceholder:
            current_ = &placeholder_;
            break;
    }
    // The flags of a type that makes no node are dropped by the dispatch loop.
}

void CStatementReader::ReadNodeFlags(CTextInput& input, CNode* node) {
    for (;;) {
        input.SkipWhiteSpace();
        if (input.Peek() != '-') return;
        std::string_view flag;
        if (!input.ReadToken(&flag)) return;
        std::optional<std::string>* target = nullptr;
        if (flag == "-n" || flag == "-name") target = &node->name;
        else if (flag == "-p" || flag == "-parent") target = &node->parentName;
        else continue;  // any other flag is dropped without a value
        std::string_view value;
        if (!input.ReadToken(&value)) return;
        // The text after the first double quote, up to the next one or the end of the token. A
        // value without any double quote names nothing: the name stays as it was.
        if (value.find('"') == std::string_view::npos) continue;
        std::string_view text;
        TextBetween(value, '"', '"', &text);
        *target = std::string(text);
    }
}

void CStatementReader::RecordNode(std::string_view type) {
    // The flags as ReadNodeFlags reads them, from a copy of the input: for a type that makes no
    // node they stay in the input for the dispatch loop to drop.
    CTextInput in = input_;
    std::string_view name, parent;
    bool hasName = false, hasParent = false;
    for (;;) {
        in.SkipWhiteSpace();
        if (in.Peek() != '-') break;
        std::string_view flag;
        if (!in.ReadToken(&flag)) break;
        const bool isName = flag == "-n" || flag == "-name";
        if (!isName && flag != "-p" && flag != "-parent") continue;
        std::string_view value;
        if (!in.ReadToken(&value)) break;
        if (value.find('"') == std::string_view::npos) continue;
        std::string_view text;
        TextBetween(value, '"', '"', &text);
        (isName ? name : parent) = text;
        (isName ? hasName : hasParent) = true;
    }
    graphCurrent_ = graph_->AddNode(type, hasName ? &name : nullptr, hasParent ? &parent : nullptr);
    graph_->SetLinearUnit(graphCurrent_, units_.centimetresPerUnit);
}
