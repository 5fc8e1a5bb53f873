// The statement reader: reads a Maya ASCII text held in memory as white-space-separated tokens and
// hands createNode, setAttr and connectAttr statements to their handlers, which drive the nodes.
#pragma once
#include <cstddef>

#include "gfx/GrowableArray.h"

class CNode;
class NodeFactory;
class SceneGraph;
struct SceneUnits;

// Reads the whole text. Every node created is appended to nodes in creation order; the caller owns
// them. Never fails: a damaged text yields the nodes and values read from its readable part. When
// graph is given it records the file's graph (every node, assignment and connection); it views
// the text, which must then outlive it.
void ReadStatements(const char* text, size_t size, GrowableArray<CNode*>& nodes, SceneGraph* graph = nullptr);

// The same with the nodes that createNode makes chosen by factory instead of the node type table.
// With threads > 1 and a piece size, the values of setAttr statements are read ahead on that many
// threads, in pieces of about that size; what the reading gives is the same.
void ReadStatements(const char* text, size_t size, GrowableArray<CNode*>& nodes, NodeFactory& factory,
                    SceneGraph* graph = nullptr, SceneUnits* units = nullptr, int threads = 1, size_t pieceSize = 0);
