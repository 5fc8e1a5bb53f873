// InfoOverlay: the counts gathered from the loader's lists after a load, and the panel at the top left.
#include "viewer/InfoOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "gfx/Mesh.h"
#include "scene/CSceneLoader.h"
#include "scene/Scene.h"
#include "scene/TextureSearch.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/SceneFrame.h"
#include "system/FilePaths.h"
#include "system/TextConversion.h"

SceneSummary SummariseScene(const CSceneLoader& scene, const std::filesystem::path& scenePath) {
    SceneSummary s;
    for (const ID3DXMesh* mesh : scene.meshes) {
        if (mesh == nullptr) continue;
        ++s.meshes;
        s.triangles += mesh->GetNumFaces();
    }
    if (scene.rootFrame != nullptr && scene.rootFrame->FirstChild() != nullptr)
        WalkFrames(scene.rootFrame->FirstChild(), [&](SceneFrame* f, SceneFrame*) {
            s.joints += f->joint ? 1 : 0;
            return false;
        });
    s.materials = scene.materials.GetSize();
    s.warnings = scene.GetScene().warnings;
    // Each texture name once, however many materials share it.
    std::set<std::u16string> names;
    std::error_code error;
    const std::u16string folder = BytesToWide(std::filesystem::absolute(scenePath, error).parent_path().string());
    for (const Material* material : scene.materials) {
        if (material == nullptr || material->textureFile[0] == 0) continue;
        const std::u16string name(material->textureFile);
        if (!names.insert(name).second) continue;
        if (material->texture != nullptr) {
            ++s.texturesFound;
        } else {
            ++s.texturesMissing;
            s.warnings.push_back("texture not found: " + WideToBytes(name));
        }
        std::u16string path;
        if (FindTextureFile(name, folder, &path)) s.textureFiles.emplace_back(WideToBytes(FromFolder(folder, path)));
    }
    return s;
}

namespace {

constexpr int kMaxLines = 20;
constexpr size_t kLineBytes = 512;

struct Lines {
    char text[kMaxLines][kLineBytes];
    DXUTColor colour[kMaxLines];
    float indent[kMaxLines];
    int count = 0;
    char* Next(DXUTColor c, float in = 0.0f) {
        colour[count] = c;
        indent[count] = in;
        return text[count++];
    }
};

}  // namespace

float DrawInfo(OverlayText& overlay, const InfoLines& now, const SceneSummary& summary, std::u16string& scratch) {
    static Lines lines;  // the panel's text, kept between frames rather than on the stack
    lines.count = 0;
    std::snprintf(lines.Next(kOverlayAccent), kLineBytes, "%s",
                  now.fileName.empty() ? "(no scene open)" : now.fileName.c_str());
    const float rate = now.sceneRate > 0 ? now.sceneRate : 1.0f;
    if (now.end > now.start) {
        std::snprintf(lines.Next(kOverlayText), kLineBytes, "frame %g of %g - %g   %.2f s%s",
                      std::round(now.frame * 100) / 100, now.start, now.end, now.frame / rate,
                      now.clockPaused ? "   clock paused" : now.playing ? "" : "   paused");
    } else {
        std::snprintf(lines.Next(kOverlayText), kLineBytes, "no animation");
    }
    std::snprintf(lines.Next(kOverlayText), kLineBytes, "scene rate %g fps, drawing %.0f fps", now.sceneRate,
                  now.drawRate);
    std::snprintf(lines.Next(kOverlayText), kLineBytes, "%d meshes, %lld triangles", summary.meshes,
                  summary.triangles);
    std::snprintf(lines.Next(kOverlayText), kLineBytes, "%d joints", summary.joints);
    std::snprintf(lines.Next(kOverlayText), kLineBytes, "%d materials", summary.materials);
    std::snprintf(lines.Next(kOverlayText), kLineBytes, "textures: %d found, %d missing", summary.texturesFound,
                  summary.texturesMissing);
    std::snprintf(lines.Next(summary.warnings.empty() ? kOverlayDim : kOverlayError), kLineBytes, "%zu warnings",
                  summary.warnings.size());
    const size_t room = static_cast<size_t>(kMaxLines - lines.count - 1);
    const size_t shown = std::min(summary.warnings.size(), std::min<size_t>(room, 8));
    for (size_t i = 0; i < shown; ++i)
        std::snprintf(lines.Next(kOverlayDim, 8.0f), kLineBytes, "%s", summary.warnings[i].c_str());
    if (summary.warnings.size() > shown)
        std::snprintf(lines.Next(kOverlayDim, 8.0f), kLineBytes, "... and %zu more", summary.warnings.size() - shown);

    const float pad = 8.0f, x = 10.0f, y = 10.0f;
    float width = 0;
    for (int i = 0; i < lines.count; ++i) {
        scratch.clear();
        AppendUtf8(scratch, lines.text[i]);
        width = std::max(width, lines.indent[i] + overlay.TextWidth(scratch));
    }
    width = std::min(width + 2 * pad, std::max(static_cast<float>(overlay.Width()) - 2 * x, 0.0f));
    const float line = static_cast<float>(overlay.LineHeight());
    overlay.Rect(x, y, width, pad * 2 + line * lines.count, kOverlayPanel);
    for (int i = 0; i < lines.count; ++i) {
        scratch.clear();
        AppendUtf8(scratch, lines.text[i]);
        overlay.Text(x + pad + lines.indent[i], y + pad + line * i, scratch, lines.colour[i]);
    }
    return y + pad * 2 + line * lines.count;
}
