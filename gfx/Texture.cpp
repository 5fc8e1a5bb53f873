// IDirect3DTexture9 on the CPU side: an image file decoded once with OpenImageIO to RGBA8, rows from
// the top, and the texture's reference count. Uploading and binding live in gfx/TextureGL.cpp.
#include "gfx/Texture.h"

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <filesystem>
#include <new>

#include "gfx/Device.h"
#include "system/TextConversion.h"

namespace {

// Larger images are refused: no GL implementation here takes a texture beyond this size.
constexpr int kMaxSide = 16384;

// Forgets the library's pending error text, so that failures do not pile up in it.
void DropErrors(OIIO::ImageInput* in) {
    if (in != nullptr) (void)in->geterror();
    (void)OIIO::geterror();
}

// Decodes the first image of the file to RGBA8: grey becomes RGB, a missing alpha becomes 255, wider
// and floating-point samples are scaled (and clamped) to 8 bits. Alpha is kept as the file stores it.
HRESULT Decode(const std::string& file, int& width, int& height, std::vector<BYTE>& rgba) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::path(file), ec)) return E_FAIL;  // missing, or a folder

    OIIO::ImageSpec config;
    config.attribute("oiio:UnassociatedAlpha", 1);
    auto in = OIIO::ImageInput::open(file, &config);
    if (!in) {
        DropErrors(nullptr);
        return D3DXERR_INVALIDDATA;
    }
    const OIIO::ImageSpec spec = in->spec();
    if (spec.deep || spec.width <= 0 || spec.height <= 0 || spec.nchannels <= 0 || spec.width > kMaxSide ||
        spec.height > kMaxSide) {
        in->close();
        DropErrors(in.get());
        return D3DXERR_INVALIDDATA;
    }
    const int channels = std::min(spec.nchannels, 4);
    const size_t pixels = size_t(spec.width) * size_t(spec.height);
    std::vector<BYTE> samples;
    try {
        samples.resize(pixels * size_t(channels));
        rgba.resize(pixels * 4);
    } catch (const std::bad_alloc&) {
        in->close();
        return E_OUTOFMEMORY;
    }
    const bool ok = in->read_image(0, 0, 0, channels, OIIO::TypeDesc::UINT8, samples.data());
    in->close();
    DropErrors(in.get());
    if (!ok) return D3DXERR_INVALIDDATA;

    BYTE* out = rgba.data();
    const BYTE* s = samples.data();
    switch (channels) {
        case 1:
            for (size_t i = 0; i < pixels; ++i, s += 1, out += 4) out[0] = out[1] = out[2] = s[0], out[3] = 255;
            break;
        case 2:  // grey and alpha
            for (size_t i = 0; i < pixels; ++i, s += 2, out += 4) out[0] = out[1] = out[2] = s[0], out[3] = s[1];
            break;
        case 3:
            for (size_t i = 0; i < pixels; ++i, s += 3, out += 4) out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = 255;
            break;
        default:
            rgba.swap(samples);
            break;
    }
    width = spec.width;
    height = spec.height;
    return S_OK;
}

}  // namespace

HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, const char16_t* path, IDirect3DTexture9** texture) {
    if (texture != nullptr) *texture = nullptr;
    if (device == nullptr || path == nullptr || texture == nullptr) return D3DERR_INVALIDCALL;
    const std::u16string widePath(path);
    int width = 0, height = 0;
    std::vector<BYTE> rgba;
    const HRESULT hr = Decode(WideToBytes(widePath), width, height, rgba);
    if (FAILED(hr)) return hr;

    IDirect3DTexture9* t = new (std::nothrow) IDirect3DTexture9();
    if (t == nullptr) return E_OUTOFMEMORY;
    t->device_ = device;
    t->width_ = width;
    t->height_ = height;
    t->pixels_.swap(rgba);
    t->sourcePath_ = widePath;
    device->AddObject();
    *texture = t;
    return S_OK;
}

IDirect3DTexture9::~IDirect3DTexture9() {
    if (device_ != nullptr) device_->RemoveObject();
}

ULONG IDirect3DTexture9::AddRef() { return ++refs_; }

ULONG IDirect3DTexture9::Release() {
    const ULONG left = --refs_;
    if (left == 0) {
        ReleaseGpu();
        delete this;
    }
    return left;
}
