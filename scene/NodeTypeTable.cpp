// NodeTypeTable: createNode's type table.
#include "scene/NodeTypeTable.h"

#include <new>

#include "nodes/CNodeAnimCurve.h"
#include "nodes/CNodeJoint.h"
#include "nodes/CNodeMesh.h"
#include "nodes/CNodePhong.h"
#include "nodes/CNodeShadingEngine.h"
#include "nodes/CNodeSkinCluster.h"
#include "scene/SurfaceShaderMaterial.h"

NodeFactory::Outcome NodeTypeTable::Create(std::string_view type, CNode** node) {
    // Exact, case-sensitive comparison: "Joint" or "joint;" are types of their own. Out of memory
    // throws std::bad_alloc: a scene without one of its nodes would be a different scene.
    CNode* made = nullptr;
    if (type == "transform") made = new CNodeJoint(false);
    else if (type == "joint") made = new CNodeJoint(true);
    else if (type == "mesh") made = new CNodeMesh();
    else if (type == "animCurveTL") made = new CNodeAnimCurve(CNodeAnimCurve::Output::kDistance);
    else if (type == "animCurveTA") made = new CNodeAnimCurve(CNodeAnimCurve::Output::kAngle);
    else if (type == "animCurveTU") made = new CNodeAnimCurve(CNodeAnimCurve::Output::kPlain);
    else if (type == "shadingEngine") made = new CNodeShadingEngine();
    else if (type == "phong" || type == "blinn" || type == "lambert") made = new CNodePhong(materialCount_++);
    // The physically based and plain surface shaders are material nodes too; the loader fills their
    // records from the file's graph (scene/SurfaceShaderMaterial).
    else if (IsSurfaceShaderType(type)) made = new CNodePhong(materialCount_++);
    else if (type == "skinCluster") made = new CNodeSkinCluster();
    else if (type == "file") return Outcome::kFileNode;
    else return Outcome::kPlaceholder;
    *node = made;
    return Outcome::kNode;
}
