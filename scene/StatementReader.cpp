// The statement reader's entry points: one reading of a whole text with a node factory.
#include "scene/StatementReader.h"

#include "scene/CStatementReader.h"
#include "scene/NodeTypeTable.h"

void ReadStatements(const char* text, size_t size, GrowableArray<CNode*>& nodes, SceneGraph* graph) {
    NodeTypeTable table;
    ReadStatements(text, size, nodes, table, graph);
}

void ReadStatements(const char* text, size_t size, GrowableArray<CNode*>& nodes, NodeFactory& factory,
                    SceneGraph* graph, SceneUnits* units, int threads, size_t pieceSize) {
    if (text == nullptr) size = 0;
    static const char kEmpty = 0;
    CStatementReader reader(text ? text : &kEmpty, size, nodes, factory, graph);
    if (threads > 1 && pieceSize > 0 && size > 0) {
        StatementPrefetch prefetch(text, reader.End(), threads, pieceSize);
        reader.ReadAhead(&prefetch);
        reader.Run();
        reader.ReadAhead(nullptr);
    } else {
        reader.Run();
    }
    if (units != nullptr) *units = reader.Units();
}
