// RecordingEffect: an effect for the viewer's tests that draws nothing and records every call made
// on it, with the parameter's name and the values written.
#pragma once
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gfx/Effect.h"

class RecordingEffect : public ID3DXEffect {
public:
    struct Call {
        std::string op;      // "SetMatrix", "Begin", ...
        std::string name;    // parameter or technique name, empty for none
        std::vector<float> values;
        const void* pointer = nullptr;  // texture or palette pointer
        UINT count = 0;                 // palette count, pass number
    };

    // Names the effect declares; a parameter or technique outside these answers a null handle.
    explicit RecordingEffect(std::vector<std::string> declared = {});

    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    D3DXHANDLE GetParameterByName(D3DXHANDLE, const char* name) override { return Handle(name); }
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE, const char* semantic) override { return Handle(semantic); }
    D3DXHANDLE GetTechniqueByName(const char* name) override { return Handle(name); }
    D3DXHANDLE GetCurrentTechnique() override { return nullptr; }
    HRESULT SetValue(D3DXHANDLE p, const void* data, UINT bytes) override;
    HRESULT SetFloat(D3DXHANDLE p, float value) override;
    HRESULT SetInt(D3DXHANDLE p, int value) override;
    HRESULT SetTexture(D3DXHANDLE p, IDirect3DTexture9* texture) override;
    HRESULT SetMatrix(D3DXHANDLE p, const D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE p, const D3DXMATRIX* matrices, UINT count) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override { return S_OK; }
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

    // The name a handle stands for.
    std::string NameOf(D3DXHANDLE handle) const;
    // The calls whose op is op, in order.
    std::vector<Call> CallsOf(const std::string& op) const;

    std::vector<Call> calls;
    bool recording = true;  // false: the calls are answered and forgotten (nothing is allocated)
    UINT passCount = 1;
    ULONG refs = 1;

private:
    D3DXHANDLE Handle(const char* name);
    void Record(const char* op, D3DXHANDLE handle, std::vector<float> values = {}, const void* pointer = nullptr,
                UINT count = 0);
    bool declareAll_;
    std::map<std::string, std::string> names_;  // the strings' addresses are the handles
};

// Handles are the addresses of the effect's own copies of the names.
inline RecordingEffect::RecordingEffect(std::vector<std::string> declared) : declareAll_(declared.empty()) {
    for (std::string& name : declared) names_.emplace(name, name);
}

inline D3DXHANDLE RecordingEffect::Handle(const char* name) {
    if (name == nullptr) return nullptr;
    auto it = names_.find(name);
    if (it == names_.end()) {
        if (!declareAll_) return nullptr;
        it = names_.emplace(name, name).first;
    }
    return it->second.c_str();
}

inline std::string RecordingEffect::NameOf(D3DXHANDLE handle) const {
    for (const auto& entry : names_)
        if (entry.second.c_str() == handle) return entry.first;
    return {};
}

inline std::vector<RecordingEffect::Call> RecordingEffect::CallsOf(const std::string& op) const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [&](const Call& c) { return c.op == op; });
    return out;
}

inline void RecordingEffect::Record(const char* op, D3DXHANDLE handle, std::vector<float> values, const void* pointer,
                             UINT count) {
    calls.push_back(Call{op, NameOf(handle), std::move(values), pointer, count});
}

inline HRESULT RecordingEffect::SetValue(D3DXHANDLE p, const void* data, UINT bytes) {
    if (recording) {
        std::vector<float> values(bytes / sizeof(float));
        std::memcpy(values.data(), data, values.size() * sizeof(float));
        Record("SetValue", p, std::move(values));
    }
    return p != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::SetFloat(D3DXHANDLE p, float value) {
    if (recording) Record("SetFloat", p, {value});
    return p != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::SetInt(D3DXHANDLE p, int value) {
    if (recording) Record("SetInt", p, {static_cast<float>(value)});
    return p != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::SetTexture(D3DXHANDLE p, IDirect3DTexture9* texture) {
    if (recording) Record("SetTexture", p, {}, texture);
    return p != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::SetMatrix(D3DXHANDLE p, const D3DXMATRIX* matrix) {
    if (recording) Record("SetMatrix", p, std::vector<float>(&matrix->m[0][0], &matrix->m[0][0] + 16));
    return p != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::SetMatrixArray(D3DXHANDLE p, const D3DXMATRIX* matrices, UINT count) {
    if (recording) Record("SetMatrixArray", p, {}, matrices, count);
    return p != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::SetTechnique(D3DXHANDLE technique) {
    if (recording) Record("SetTechnique", technique);
    return technique != nullptr ? S_OK : D3DERR_INVALIDCALL;
}
inline HRESULT RecordingEffect::Begin(UINT* passes, DWORD) {
    if (recording) Record("Begin", nullptr);
    *passes = passCount;
    return S_OK;
}
inline HRESULT RecordingEffect::BeginPass(UINT pass) {
    if (recording) Record("BeginPass", nullptr, {}, nullptr, pass);
    return S_OK;
}
inline HRESULT RecordingEffect::EndPass() {
    if (recording) Record("EndPass", nullptr);
    return S_OK;
}
inline HRESULT RecordingEffect::End() {
    if (recording) Record("End", nullptr);
    return S_OK;
}
inline HRESULT RecordingEffect::OnLostDevice() {
    if (recording) Record("OnLostDevice", nullptr);
    return S_OK;
}
inline HRESULT RecordingEffect::OnResetDevice() {
    if (recording) Record("OnResetDevice", nullptr);
    return S_OK;
}
