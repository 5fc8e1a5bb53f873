// Scene: one loaded scene as plain data: the frame tree, the bones and the animation channels (the
// Skeleton that playback reads), the meshes as CPU arrays, the materials, with the warnings of its
// load. It holds no device object:
// a scene can be built, compared, printed and dropped without a device. Every index in it is valid
// (checked once, where the file's numbers became indices): a frame's parent, a mesh's frame, a
// subset's range, a vertex's blend indices (below its mesh's skinBones.size() when skinned), a
// skin slot's bone, a bone's frame, a material's
// texture. "None" is -1 wherever an index may be absent.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/D3DXMath.h"
#include "nodes/SkinnedVertex.h"
#include "skeleton/Skeleton.h"

struct Scene : Skeleton {
    // One range of triangles drawn with one material.
    struct Subset {
        std::uint32_t attribute = 0;  // material index; at or beyond materials.size(): the default material
        std::uint32_t faceStart = 0, faceCount = 0;
        std::uint32_t vertexStart = 0, vertexCount = 0;
    };

    // A skinned mesh's palette slots (SkinSlots) come first; rigid meshes have none.
    struct Mesh : SkinSlots {
        int frame = kNone;  // the frame that places it; kNone: drawn in scene space
        std::vector<SkinnedVertex> vertices;
        std::vector<std::uint32_t> indices;     // three per triangle, each below vertices.size()
        std::vector<std::uint32_t> attributes;  // one per triangle: its subset's attribute
        std::vector<Subset> subsets;            // in attribute order, within the triangles and vertices
        D3DXVECTOR3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  // of the positions; zero when empty

        // The shape it stands for (UTF-8 names), the shape whose points it draws (the input
        // geometry of its deformer chain, or itself) and the skin cluster that deforms it.
        std::string name, inputShape, cluster;
        bool drawn = true;
        std::string hiddenBy;  // why Maya does not draw it: "intermediate", "visibility", "layer"
    };

    struct Material {
        float ambient[3] = {0, 0, 0};
        float diffuse[3] = {0, 0, 0};
        float specular[3] = {0, 0, 0};
        int specularPower = 0;
        float opacity = 1;
        std::string textureFile;  // as the scene names it, UTF-8
        int texture = kNone;      // entry of textures; kNone when it names none or none was found
    };

    // One decoded texture image, shared by every material that names it.
    struct Texture {
        std::filesystem::path path;  // the file that was decoded
        int width = 0, height = 0;
    };

    std::filesystem::path file;    // the scene file as it was opened
    std::filesystem::path folder;  // its folder, absolute: where textures are looked for first
    std::vector<Mesh> meshes;
    // The intermediate shapes: never drawn themselves, only through the shapes their deformer
    // chains end in; listed without vertices.
    std::vector<Mesh> unbuiltShapes;
    std::vector<Material> materials;
    Material defaultMaterial;      // draws subsets without a material of their own
    std::vector<Texture> textures;
    std::vector<std::string> warnings;

    bool Empty() const { return frames.empty() && meshes.empty() && materials.empty() && bones.empty(); }
};
