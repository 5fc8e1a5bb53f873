// LoadCheck: one scene text through Load, UpdateAnimation, UpdatePalette, DrawBones and Clear, with
// the consistency checks of the loaded state and a note of the case should the process die.
#include "tests/robustness/LoadCheck.h"

#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "gfx/Device.h"
#include "gfx/Line.h"
#include "gfx/Mesh.h"
#include "nodes/Material.h"
#include "scene/CSceneLoader.h"
#include "skeleton/FrameWalk.h"
#include "skeleton/Palette.h"
#include "skeleton/SceneFrame.h"
#include "system/TextConversion.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
// The sanitizer runtime's exact size of an allocation (its header is not shipped with every compiler).
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);
#endif

namespace fs = std::filesystem;

namespace {

// The case being run, for the note written when the process dies in it. Written before each run,
// read only by the death paths, which may not allocate.
char gCurrentCase[1024];

void WriteCurrentCase() {
    const char prefix[] = "\n*** robustness case that was running: ";
    ssize_t ignored = write(2, prefix, sizeof prefix - 1);
    ignored = write(2, gCurrentCase, std::strlen(gCurrentCase));
    ignored = write(2, "\n", 1);
    (void)ignored;
}

void OnFatalSignal(int signal) {
    WriteCurrentCase();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void InstallDeathNotes() {
    static bool installed = false;
    if (installed) return;
    installed = true;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(WriteCurrentCase);
#endif
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction old {};
        sigaction(s, nullptr, &old);
        // A sanitizer that handles the signal already reports it and calls the death callback.
        if (old.sa_handler == SIG_DFL) ::signal(s, OnFatalSignal);
    }
}

// Ends the process, naming the case, when a run lasts longer than its limit.
class Watchdog {
public:
    Watchdog() : thread_([this] { Watch(); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Arm(int seconds) {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        armed_ = true;
        wake_.notify_all();
    }
    void Disarm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (!armed_) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, deadline_) == std::cv_status::timeout && armed_ && !stop_ &&
                std::chrono::steady_clock::now() >= deadline_) {
                const char text[] = "\n*** robustness case hung";
                ssize_t ignored = write(2, text, sizeof text - 1);
                (void)ignored;
                WriteCurrentCase();
                std::_Exit(124);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::chrono::steady_clock::time_point deadline_;
    bool armed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

Watchdog& TheWatchdog() {
    static Watchdog watchdog;
    return watchdog;
}

// Counts the bone lines and checks the calls come in Begin, DrawTransform..., End order.
class RecordingLine : public ID3DXLine {
public:
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT Begin() override {
        if (open) faults += "Begin twice; ";
        open = true;
        return S_OK;
    }
    HRESULT DrawTransform(const D3DXVECTOR3* points, DWORD count, const D3DXMATRIX* transform, D3DCOLOR) override {
        if (!open) faults += "line outside Begin/End; ";
        if (points == nullptr || count != 2 || transform == nullptr) faults += "line not of two points; ";
        ++lines;
        return S_OK;
    }
    HRESULT End() override {
        if (!open) faults += "End without Begin; ";
        open = false;
        return S_OK;
    }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    bool open = false;
    long long lines = 0;
    std::string faults;
};

// What is wrong with one mesh, or empty.
std::string MeshFaults(ID3DXMesh* mesh) {
    if (mesh == nullptr) return "null mesh";
    const DWORD faces = mesh->GetNumFaces();
    const DWORD vertices = mesh->GetNumVertices();
    const std::vector<DWORD>& indices = mesh->Indices();
    const std::vector<DWORD>& attributes = mesh->Attributes();
    if (faces == 0 || vertices == 0) return "empty mesh handed out";
    if (indices.size() != 3ull * faces) return "index count is not three per triangle";
    if (attributes.size() != faces) return "attribute count is not one per triangle";
    if (mesh->Vertices().size() != static_cast<size_t>(vertices) * mesh->GetNumBytesPerVertex()) {
        return "vertex buffer size does not match the vertex count";
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices) {
            return "index " + std::to_string(i) + " is " + std::to_string(indices[i]) + " of " +
                   std::to_string(vertices) + " vertices";
        }
    }
    DWORD expectedStart = 0;
    for (const D3DXATTRIBUTERANGE& range : mesh->AttributeTable()) {
        if (range.FaceStart != expectedStart) return "attribute ranges leave a gap or overlap";
        if (range.FaceCount > faces - range.FaceStart) return "attribute range runs past the triangles";
        if (range.VertexStart > vertices || range.VertexCount > vertices - range.VertexStart) {
            return "attribute range runs past the vertices";
        }
        for (DWORD f = range.FaceStart; f < range.FaceStart + range.FaceCount; ++f) {
            if (attributes[f] != range.AttribId) return "a triangle lies in the range of another attribute";
            for (int k = 0; k < 3; ++k) {
                const DWORD v = indices[3 * f + k];
                if (v < range.VertexStart || v - range.VertexStart >= range.VertexCount) {
                    return "a triangle uses a vertex outside its range's vertices";
                }
            }
        }
        expectedStart = range.FaceStart + range.FaceCount;
    }
    if (!mesh->AttributeTable().empty() && expectedStart != faces) return "attribute ranges do not cover the triangles";
    return "";
}

// What is wrong with the loaded state, or empty.
std::string StateFaults(CSceneLoader& loader, long long* frameCount) {
    if (loader.meshFrames.GetSize() != loader.meshes.GetSize()) return "meshFrames and meshes differ in length";
    if ((loader.boneMatrices == nullptr) != (loader.boneFrames.GetSize() == 0)) {
        return "a palette without bones, or bones without a palette";
    }
    if (loader.boneMatrices != nullptr) {
        // The palette holds exactly one matrix per bone frame (at least that many without ASan).
        const size_t wanted = static_cast<size_t>(loader.boneFrames.GetSize()) * sizeof(D3DXMATRIX);
#if defined(__SANITIZE_ADDRESS__)
        if (__sanitizer_get_allocated_size(loader.boneMatrices) != wanted) return "palette size differs from the bone count";
#else
        if (malloc_usable_size(loader.boneMatrices) < wanted) return "palette smaller than the bone count";
#endif
    }
    std::unordered_set<const SceneFrame*> frames;
    if (loader.rootFrame != nullptr) {
        frames.insert(loader.rootFrame);
        bool repeated = false;
        WalkFrames(loader.rootFrame->FirstChild(), [&](SceneFrame* f, SceneFrame*) {
            repeated = !frames.insert(f).second;
            return repeated;
        });
        if (repeated) return "a frame is reached twice in the tree";
    }
    *frameCount = static_cast<long long>(frames.size());
    for (int i = 0; i < loader.meshes.GetSize(); ++i) {
        const std::string fault = MeshFaults(loader.meshes[i]);
        if (!fault.empty()) return "mesh " + std::to_string(i) + ": " + fault;
        SceneFrame* frame = loader.meshFrames[i];
        if (frame != nullptr && !frames.count(frame)) return "mesh frame outside the tree";
    }
    for (SceneFrame* frame : loader.boneFrames) {
        if (frame != nullptr && !frames.count(frame)) return "bone frame outside the tree";
    }
    for (Material* material : loader.materials) {
        if (material == nullptr) return "null material";
    }
    return "";
}

}  // namespace

LoadCheck::LoadCheck() : loader_(std::make_unique<CSceneLoader>()) {
    InstallDeathNotes();
    TheWatchdog();
    static int counter = 0;
    folder_ = fs::temp_directory_path() / ("quorlin-robustness-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::create_directories(folder_);
}

LoadCheck::~LoadCheck() {
    loader_.reset();
    std::error_code ec;
    for (const fs::path& file : companions_) fs::remove(file, ec);
    fs::remove(folder_, ec);  // only when empty: files of failed cases stay
}

void LoadCheck::PutBeside(const fs::path& file) {
    const fs::path to = folder_ / file.filename();
    std::error_code ec;
    if (fs::copy_file(file, to, fs::copy_options::overwrite_existing, ec)) companions_.push_back(to);
}

::testing::AssertionResult LoadCheck::Run(std::string_view text, const std::string& label,
                                          const std::function<void(CSceneLoader&, HRESULT)>& inspect) {
    const fs::path path = folder_ / ("case" + std::to_string(++written_) + ".ma");
    {
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) return ::testing::AssertionFailure() << label << ": cannot write " << path;
    }
    std::snprintf(gCurrentCase, sizeof gCurrentCase, "%s (file %s)", label.c_str(), path.c_str());
    TheWatchdog().Arm(kHangSeconds);

    std::string faults;
    IDirect3DDevice9 device;
    {
        CSceneLoader& loader = *loader_;
        const HRESULT hr = loader.Load(&device, BytesToWide(path.string()).c_str());
        long long frames = 0;
        faults = StateFaults(loader, &frames);
        if (inspect) inspect(loader, hr);
        if (SUCCEEDED(hr) && loader.rootFrame == nullptr) faults += "loaded without a root frame; ";
        if (faults.empty()) {
            for (float seconds : {0.1f, 3.0f, 1000.0f}) loader.UpdateAnimation(seconds);
            D3DXMATRIX* palette = UpdatePalette(&loader);
            if (palette != loader.boneMatrices) faults += "UpdatePalette answers another palette; ";
            RecordingLine line;
            D3DXMATRIX transform;
            D3DXMatrixIdentity(&transform);
            loader.DrawBones(&line, transform);
            loader.DrawBones(nullptr, transform);
            faults += line.faults;
            if (line.open) faults += "line left open; ";
            if (line.lines >= frames) faults += "more bone lines than frames; ";
            faults += StateFaults(loader, &frames);
        }
        loader.Clear();
        if (loader.rootFrame != nullptr || loader.meshes.GetSize() != 0 || loader.materials.GetSize() != 0 ||
            loader.boneFrames.GetSize() != 0 || loader.boneMatrices != nullptr) {
            faults += "Clear left something; ";
        }
        loader.Clear();
    }
    if (device.LiveObjects() != 0) faults += std::to_string(device.LiveObjects()) + " device objects left; ";

    TheWatchdog().Disarm();
    // A failing case keeps its file for a closer look.
    if (!faults.empty()) return ::testing::AssertionFailure() << label << " (file " << path.string() << "): " << faults;
    std::error_code ec;
    fs::remove(path, ec);
    return ::testing::AssertionSuccess();
}
