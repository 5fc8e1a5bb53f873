// WideSkinScene: the joints, the quads and their weights written out statement by statement.
#include "samples/WideSkinScene.h"

#include <cstdio>

namespace {

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string Translation(double x, double y, double z) {
    return "1 0 0 0 0 1 0 0 0 0 1 0 " + Number(x) + " " + Number(y) + " " + Number(z) + " 1";
}

}  // namespace

WidePoint WideSkinScene::Point(int q, int c) const {
    return WidePoint{static_cast<float>(q + (c == 1 || c == 2 ? 1 : 0)), c >= 2 ? 40.0f : 0.0f, 0.0f};
}

WidePoint WideSkinScene::Posed(int q, int c) const {
    WidePoint p = Point(q, c);
    p.y += 0.4f * Rise(q) + 0.6f * Rise(StrongJoint(q));
    return p;
}

std::string WideSkinScene::Text(bool skinned) const {
    std::string t = "//Maya ASCII 2020 scene\n//Name: wide.ma\nrequires maya \"2020\";\n"
                    "currentUnit -l centimeter -a degree -t film;\n";
    for (int k = 0; k < joints; ++k) {
        t += "createNode joint -n \"j" + std::to_string(k) + "\";\n";
        t += "\tsetAttr \".t\" -type \"double3\" " + Number(k) + " " + Number(Rise(k)) + " 0 ;\n";
        t += "\tsetAttr \".bps\" -type \"matrix\" " + Translation(k, 0, 0) + ";\n";
    }
    t += "createNode transform -n \"wide\";\ncreateNode mesh -n \"wideShape\" -p \"wide\";\n";
    const int quads = joints, points = 4 * quads;
    t += "\tsetAttr -s " + std::to_string(points) + " \".vt[0:" + std::to_string(points - 1) + "]\"";
    for (int q = 0; q < quads; ++q)
        for (int c = 0; c < 4; ++c) {
            const WidePoint p = skinned ? Point(q, c) : Posed(q, c);
            t += " " + Number(p.x) + " " + Number(p.y) + " " + Number(p.z);
        }
    t += ";\n\tsetAttr -s " + std::to_string(points) + " \".ed[0:" + std::to_string(points - 1) + "]\"";
    for (int q = 0; q < quads; ++q)
        for (int c = 0; c < 4; ++c) t += " " + std::to_string(4 * q + c) + " " + std::to_string(4 * q + (c + 1) % 4) + " 0";
    t += ";\n\tsetAttr -s " + std::to_string(quads) + " -ch " + std::to_string(points) + " \".fc[0:" +
         std::to_string(quads - 1) + "]\" -type \"polyFaces\"";
    for (int q = 0; q < quads; ++q)
        t += "\n\t\tf 4 " + std::to_string(4 * q) + " " + std::to_string(4 * q + 1) + " " + std::to_string(4 * q + 2) + " " +
             std::to_string(4 * q + 3);
    t += ";\n";
    if (!skinned) return t;

    t += "createNode skinCluster -n \"wideSkin\";\n";
    t += "\tsetAttr -s " + std::to_string(points) + " \".wl\";\n";
    for (int q = 0; q < quads; ++q)
        for (int c = 0; c < 4; ++c) {
            const std::string list = "\".wl[" + std::to_string(4 * q + c) + "].w";
            t += "\tsetAttr -s 2 " + list + "\";\n";
            t += "\tsetAttr " + list + "[" + std::to_string(q) + "]\" 0.4;\n";
            t += "\tsetAttr " + list + "[" + std::to_string(StrongJoint(q)) + "]\" 0.6;\n";
        }
    t += "\tsetAttr -s " + std::to_string(joints) + " \".pm\";\n";
    for (int k = 0; k < joints; ++k)
        t += "\tsetAttr \".pm[" + std::to_string(k) + "]\" -type \"matrix\" " + Translation(-k, 0, 0) + ";\n";
    t += "\tsetAttr \".gm\" -type \"matrix\" " + Translation(0, 0, 0) + ";\n";
    t += "\tsetAttr -s " + std::to_string(joints) + " \".ma\";\n\tsetAttr \".mi\" 2;\n";
    for (int k = 0; k < joints; ++k)
        t += "connectAttr \"j" + std::to_string(k) + ".wm\" \"wideSkin.ma[" + std::to_string(k) + "]\";\n";
    t += "connectAttr \"wideSkin.og[0]\" \"wideShape.i\";\n";
    return t;
}
