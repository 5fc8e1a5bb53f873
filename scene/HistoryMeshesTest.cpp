// Meshes from construction history through whole loads of small scenes in Maya's syntax: a creator
// feeding a shape directly and through nodes that keep the points, tweaks on the way, shapes with
// polygons of their own, history that changes topology, a cycle of pass-through nodes, and the
// budget of faces that creators build in one load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Mesh.h"
#include "nodes/SkinnedVertex.h"
#include "scene/CSceneLoader.h"
#include "scene/SceneFileTest.h"

namespace {

struct HistoryCase {
    const char* name;
    std::string text;
    int meshes;
    DWORD triangles;  // of the first mesh
    float maxX;       // the first mesh's largest x
};

std::string Shape(const std::string& input) {
    return "createNode transform -n \"pCube1\";\n"
           "createNode mesh -n \"pCubeShape1\" -p \"pCube1\";\n"
           "\tsetAttr -k off \".v\";\n" +
           input + "connectAttr \":initialShadingGroup.msg\" \"pCubeShape1.iog\" -na;\n";
}

const std::string kCube = "createNode polyCube -n \"polyCube1\";\n\tsetAttr \".w\" 2;\n\tsetAttr \".cuv\" 4;\n";

class HistoryMeshes : public SceneFileTest {
protected:
    HRESULT Load(const std::string& text) { return LoadText(text); }
    float MaxX(int mesh) const {
        const std::vector<BYTE>& bytes = loader.meshes[mesh]->Vertices();
        std::vector<SkinnedVertex> v(bytes.size() / sizeof(SkinnedVertex));
        std::memcpy(v.data(), bytes.data(), v.size() * sizeof(SkinnedVertex));
        float most = -1e30f;
        for (const SkinnedVertex& s : v) most = std::max(most, s.position[0]);
        return most;
    }
};

TEST_F(HistoryMeshes, CreatorsFeedShapesWithoutPolygons) {
    const HistoryCase cases[] = {
        {"creator straight into the shape", Shape("") + kCube + "connectAttr \"polyCube1.out\" \"pCubeShape1.i\";\n", 1, 12, 1.0f},
        {"through group parts and a colour set",
         Shape("") + kCube +
             "createNode groupParts -n \"groupParts1\";\ncreateNode createColorSet -n \"createColorSet1\";\n"
             "connectAttr \"polyCube1.out\" \"createColorSet1.ig\";\n"
             "connectAttr \"createColorSet1.og\" \"groupParts1.ig\";\n"
             "connectAttr \"groupParts1.og\" \"pCubeShape1.i\";\n",
         1, 12, 1.0f},
        {"a point tweak on the way moves point 1 (x = 1) out to x = 3",
         Shape("") + kCube +
             "createNode polyTweak -n \"polyTweak1\";\n\tsetAttr -s 2 \".tk[0:1]\" -type \"float3\" 0 0 0  2 0 0;\n"
             "connectAttr \"polyCube1.out\" \"polyTweak1.ip\";\nconnectAttr \"polyTweak1.out\" \"pCubeShape1.i\";\n",
         1, 12, 3.0f},
        {"long names", Shape("") + "createNode polyCube -name \"polyCube1\";\n\tsetAttr \".width\" 4;\n"
                       "connectAttr \"polyCube1.output\" \"pCubeShape1.inMesh\";\n", 1, 12, 2.0f},
        {"a shape with polygons of its own keeps them",
         Shape("\tsetAttr -s 3 \".vt[0:2]\"  0 0 0 5 0 0 0 1 0;\n\tsetAttr -s 3 \".ed[0:2]\"  0 1 0 1 2 0 2 0 0;\n"
               "\tsetAttr -s 1 -ch 3 \".fc[0]\" -type \"polyFaces\" \n\t\tf 3 0 1 2;\n") +
             kCube + "connectAttr \"polyCube1.out\" \"pCubeShape1.i\";\n",
         1, 1, 5.0f},
        {"history that changes the polygons gives nothing",
         Shape("") + kCube + "createNode polyExtrudeFace -n \"polyExtrudeFace1\";\n"
                             "connectAttr \"polyCube1.out\" \"polyExtrudeFace1.ip\";\n"
                             "connectAttr \"polyExtrudeFace1.out\" \"pCubeShape1.i\";\n",
         0, 0, 0},
        {"a cycle of group parts ends",
         Shape("") + "createNode groupParts -n \"a\";\ncreateNode groupParts -n \"b\";\n"
                     "connectAttr \"a.og\" \"b.ig\";\nconnectAttr \"b.og\" \"a.ig\";\nconnectAttr \"b.og\" \"pCubeShape1.i\";\n",
         0, 0, 0},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Load(c.text), S_OK);
        ASSERT_EQ(loader.meshes.GetSize(), c.meshes);
        if (c.meshes == 0) continue;
        EXPECT_EQ(loader.meshes[0]->GetNumFaces(), c.triangles);
        EXPECT_FLOAT_EQ(MaxX(0), c.maxX);
    }
}

}  // namespace

// The faces that creators build for one load are budgeted over all shapes together: one creator
// feeding many shapes is built for each, and a shape whose creator does not fit in what is left
// gets nothing, in node order.
TEST_F(HistoryMeshes, CreatorsBuildWithinTheScenesFaceBudget) {
    std::string text = kCube;  // six faces, twelve triangles
    for (const char* shape : {"a", "b", "c"}) {
        const std::string name(shape);
        text += "createNode transform -n \"" + name + "\";\ncreateNode mesh -n \"" + name + "Shape\" -p \"" + name +
                "\";\nconnectAttr \"polyCube1.out\" \"" + name + "Shape.i\";\nconnectAttr \":initialShadingGroup.msg\" \"" +
                name + "Shape.iog\" -na;\n";
    }
    const struct {
        double budget;
        int meshes;
    } cases[] = {{CSceneLoader::kDefaultHistoryFaceBudget, 3}, {18, 3}, {17, 2}, {12, 2}, {11, 1}, {5, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.budget);
        loader.historyFaceBudget = c.budget;
        ASSERT_EQ(Load(text), S_OK);
        ASSERT_EQ(loader.meshes.GetSize(), c.meshes);
        for (int m = 0; m < c.meshes; ++m) EXPECT_EQ(loader.meshes[m]->GetNumFaces(), 12u);
        if (c.meshes > 0) {
            EXPECT_EQ(loader.meshInfos[0].name, "aShape");
        }
    }
    loader.historyFaceBudget = CSceneLoader::kDefaultHistoryFaceBudget;
}
