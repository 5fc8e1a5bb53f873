// The statement reader's entry points: one reading of a whole text with a node factory.
#include "scene/StatementReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scene/CStatementReader.h"
#include "scene/NodeTypeTable.h"
#include "system/ParallelFor.h"

namespace {

// The text's first zero byte, or its end: a large text is searched in blocks on the load's threads.
const char* TextEnd(const char* text, size_t size, int threads) {
    constexpr size_t kBlock = size_t{4} << 20;
    const size_t blocks = (size + kBlock - 1) / kBlock;
    std::vector<const char*> zero(blocks, nullptr);
    ParallelFor(blocks, threads, [&](size_t k) {
        const size_t at = k * kBlock;
        zero[k] = static_cast<const char*>(std::memchr(text + at, 0, std::min(kBlock, size - at)));
    });
    for (const char* z : zero) {
        if (z != nullptr) return z;
    }
    return text + size;
}

}  // namespace

void ReadStatements(const char* text, size_t size, GrowableArray<CNode*>& nodes, SceneGraph* graph) {
    NodeTypeTable table;
    ReadStatements(text, size, nodes, table, graph);
}

void ReadStatements(const char* text, size_t size, GrowableArray<CNode*>& nodes, NodeFactory& factory,
                    SceneGraph* graph, SceneUnits* units, int threads, size_t pieceSize) {
    if (text == nullptr) size = 0;
    static const char kEmpty = 0;
    if (threads > 1 && pieceSize > 0 && size > 0) {
        CStatementReader reader(text, TextEnd(text, size, threads), nodes, factory, graph);
        StatementPrefetch prefetch(text, reader.End(), threads, pieceSize);
        reader.ReadAhead(&prefetch);
        reader.Run();
        reader.ReadAhead(nullptr);
        if (units != nullptr) *units = reader.Units();
        return;
    }
    CStatementReader reader(text ? text : &kEmpty, size, nodes, factory, graph);
    reader.Run();
    if (units != nullptr) *units = reader.Units();
}
