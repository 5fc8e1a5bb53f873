// Benchmarks of the effect system's CPU side: reading the viewer's effect file, and the parameter
// writes and pass bookkeeping the viewer does before every subset (on a GL context of a private
// Xvfb, as the GL tests make it, drawing nothing).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/Device.h"
#include "gfx/Effect.h"
#include "gfx/EffectFile.h"
#include "gfx/GLTestContext.h"
#include "tests/support/ReadWholeFile.h"

namespace {

std::string ReadQuorlinFx() { return ReadWholeFile(QUORLIN_SOURCE_DIR "/media/Quorlin.fx"); }

void BM_ReadQuorlinFx(benchmark::State& state) {
    const std::string text = ReadQuorlinFx();
    for (auto _ : state) {
        EffectFile file;
        benchmark::DoNotOptimize(ReadEffectFile(text, "Quorlin.fx", &file, nullptr));
        benchmark::DoNotOptimize(file.techniques.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadQuorlinFx);

// One subset as the viewer draws it: six material writes, the palette of range(0) bones, the
// technique, Begin, one pass, End. The palette is the same every time, as within one frame.
void BM_SubsetParameterWrites(benchmark::State& state) {
    std::string whyNot;
    if (GLTestContext::Get(&whyNot) == nullptr) {
        state.SkipWithError(whyNot.c_str());
        return;
    }
    // The parameters are the programs' uniforms: the effect needs a context to have any.
    IDirect3DDevice9 device;
    device.AttachContext(true);
    const std::string text = ReadQuorlinFx();
    ID3DXEffect* effect = nullptr;
    if (FAILED(D3DXCreateEffect(&device, text.data(), static_cast<UINT>(text.size()), nullptr, nullptr, 0, nullptr,
                                &effect, nullptr))) {
        state.SkipWithError("Quorlin.fx does not compile");
        return;
    }
    D3DXHANDLE ambient = effect->GetParameterBySemantic(nullptr, "Ambient");
    D3DXHANDLE diffuse = effect->GetParameterBySemantic(nullptr, "Diffuse");
    D3DXHANDLE specular = effect->GetParameterBySemantic(nullptr, "Specular");
    D3DXHANDLE texture = effect->GetParameterBySemantic(nullptr, "Texture");
    D3DXHANDLE opacity = effect->GetParameterBySemantic(nullptr, "Opacity");
    D3DXHANDLE power = effect->GetParameterBySemantic(nullptr, "SpecularPower");
    D3DXHANDLE palette = effect->GetParameterByName(nullptr, "amPalette");
    D3DXHANDLE technique = effect->GetTechniqueByName("SmoothSkin");
    std::vector<D3DXMATRIX> bones(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < bones.size(); ++i) bones[i] = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(i), 0, 0, 1);
    const float colour[3] = {0.5f, 0.5f, 0.5f};
    for (auto _ : state) {
        effect->SetValue(ambient, colour, 12);
        effect->SetValue(diffuse, colour, 12);
        effect->SetValue(specular, colour, 12);
        effect->SetTexture(texture, nullptr);
        effect->SetFloat(opacity, 1.0f);
        effect->SetInt(power, 20);
        effect->SetMatrixArray(palette, bones.data(), static_cast<UINT>(bones.size()));
        effect->SetTechnique(technique);
        UINT passes = 0;
        effect->Begin(&passes, 0);
        for (UINT p = 0; p < passes; ++p) {
            effect->BeginPass(p);
            effect->EndPass();
        }
        effect->End();
    }
    effect->Release();
    device.AttachContext(false);
}
BENCHMARK(BM_SubsetParameterWrites)->Arg(0)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace
