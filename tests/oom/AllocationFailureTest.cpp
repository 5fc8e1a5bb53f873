// Every allocation of a load fails in turn. This program replaces the global operator new and the C
// allocation calls malloc, calloc and realloc; while armed they count and fail the chosen one (new
// throws std::bad_alloc, the C calls answer null). Each load must answer success with the whole
// scene or E_OUTOFMEMORY (never end the process), leave the loader empty when it failed, leak
// nothing (the sanitizer build checks after every scene), and a load after it must give what a
// load without failures gives.
//
// The C calls that fail are only those made by the program's own code (the caller lies in this
// executable, which holds the loader's libraries): the C library's own calls (getcwd, opendir,
// iconv, dlopen), the C++ library's and those of the image module with OpenImageIO and its codecs
// are counted out, as their handling of a null answer is theirs, not the loader's. Their C++
// allocations still fail in the operator new pass.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "gfx/Device.h"
#include "scene/CSceneLoader.h"
#include "system/TextConversion.h"

// The replaced C calls run before the sanitizer runtime has set itself up (it allocates while it
// does): they and what they call are not instrumented.
#define NOT_INSTRUMENTED __attribute__((no_sanitize("address", "undefined")))

namespace {

enum class Kind { kNew, kMalloc };

// Shared with the replaced calls, so plain values with the compiler's atomic operations (the
// library's atomic types are instrumented code). The armed kind is kept as its number: clang's
// atomic operations take integers and pointers only.
bool armed = false;
int armedKind = static_cast<int>(Kind::kNew);
long counted = 0;
long failAt = -1;  // the allocation (from 1) that fails; -1: none

// Whether this allocation of this kind is the one that fails.
NOT_INSTRUMENTED bool Fails(Kind kind) {
    if (!__atomic_load_n(&armed, __ATOMIC_RELAXED) || __atomic_load_n(&armedKind, __ATOMIC_RELAXED) != static_cast<int>(kind))
        return false;
    const long n = __atomic_add_fetch(&counted, 1, __ATOMIC_RELAXED);
    return n == __atomic_load_n(&failAt, __ATOMIC_RELAXED);
}

// The allocator underneath (the C library's, or the sanitizer's in the sanitizer build), found
// with dlsym on first use. dlsym may allocate itself: those few early blocks come from a static
// arena, which free leaves alone.
using MallocFunction = void* (*)(size_t);
using CallocFunction = void* (*)(size_t, size_t);
using ReallocFunction = void* (*)(void*, size_t);
using FreeFunction = void (*)(void*);
MallocFunction realMalloc = nullptr;
CallocFunction realCalloc = nullptr;
ReallocFunction realRealloc = nullptr;
FreeFunction realFree = nullptr;
bool resolving = false;

alignas(std::max_align_t) char arena[1 << 16];
size_t arenaUsed = 0;

NOT_INSTRUMENTED void* ArenaAllocate(size_t size) {
    const size_t rounded = (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    const size_t at = __atomic_fetch_add(&arenaUsed, rounded, __ATOMIC_RELAXED);
    if (at + rounded > sizeof arena) return nullptr;
    return arena + at;
}

NOT_INSTRUMENTED bool InArena(const void* p) {
    return static_cast<const char*>(p) >= arena && static_cast<const char*>(p) < arena + sizeof arena;
}

// False while the functions are being looked up (the caller then takes the arena).
NOT_INSTRUMENTED bool Resolved() {
    if (__atomic_load_n(&realFree, __ATOMIC_ACQUIRE) != nullptr) return true;
    if (__atomic_exchange_n(&resolving, true, __ATOMIC_ACQ_REL)) return false;
    realMalloc = reinterpret_cast<MallocFunction>(dlsym(RTLD_NEXT, "malloc"));
    realCalloc = reinterpret_cast<CallocFunction>(dlsym(RTLD_NEXT, "calloc"));
    realRealloc = reinterpret_cast<ReallocFunction>(dlsym(RTLD_NEXT, "realloc"));
    FreeFunction found = reinterpret_cast<FreeFunction>(dlsym(RTLD_NEXT, "free"));
    if (realMalloc == nullptr || realCalloc == nullptr || realRealloc == nullptr || found == nullptr) abort();
    __atomic_store_n(&realFree, found, __ATOMIC_RELEASE);
    return true;
}

}  // namespace

// The bounds of this executable's code, from the linker.
extern "C" char __executable_start[];
extern "C" char etext[];

namespace {

NOT_INSTRUMENTED bool FromProgram(const void* caller) { return caller >= __executable_start && caller < etext; }

}  // namespace

extern "C" NOT_INSTRUMENTED void* malloc(size_t size) {
    if (!Resolved()) return ArenaAllocate(size);
    if (FromProgram(__builtin_return_address(0)) && Fails(Kind::kMalloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realMalloc(size);
}

extern "C" NOT_INSTRUMENTED void* calloc(size_t count, size_t size) {
    if (!Resolved()) {
        if (size != 0 && count > sizeof arena / size) return nullptr;
        return ArenaAllocate(count * size);  // the arena's bytes are zero and never reused
    }
    if (FromProgram(__builtin_return_address(0)) && Fails(Kind::kMalloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realCalloc(count, size);
}

extern "C" NOT_INSTRUMENTED void* realloc(void* p, size_t size) {
    if (!Resolved()) return nullptr;
    if (FromProgram(__builtin_return_address(0)) && Fails(Kind::kMalloc)) {
        errno = ENOMEM;
        return nullptr;
    }
    if (InArena(p)) {
        void* moved = realMalloc(size);
        const size_t room = static_cast<size_t>(arena + sizeof arena - static_cast<char*>(p));
        if (moved != nullptr) __builtin_memcpy(moved, p, size < room ? size : room);
        return moved;
    }
    return realRealloc(p, size);
}

extern "C" NOT_INSTRUMENTED void free(void* p) {
    if (p == nullptr || InArena(p)) return;
    if (!Resolved()) return;
    realFree(p);
}

namespace {

void* Allocate(std::size_t size) {
    if (Fails(Kind::kNew)) throw std::bad_alloc();
    if (!Resolved()) throw std::bad_alloc();
    void* p = realMalloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }

namespace {

namespace fs = std::filesystem;

struct Shape {
    int meshes = 0, materials = 0, bones = 0;
    bool frames = false;
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const CSceneLoader& loader) {
    return {loader.meshes.GetSize(), loader.materials.GetSize(), loader.boneFrames.GetSize(),
            loader.rootFrame != nullptr};
}

// Loads with allocation failAtN of this kind failing (0: none); the load's answer, and in
// *allocations how many allocations of that kind it made.
HRESULT LoadFailing(CSceneLoader& loader, IDirect3DDevice9& device, const fs::path& scene, Kind kind, long failAtN,
                    long* allocations) {
    const std::u16string name = BytesToWide(scene.string());
    __atomic_store_n(&counted, 0, __ATOMIC_RELAXED);
    __atomic_store_n(&failAt, failAtN > 0 ? failAtN : -1, __ATOMIC_RELAXED);
    __atomic_store_n(&armedKind, static_cast<int>(kind), __ATOMIC_RELAXED);
    __atomic_store_n(&armed, true, __ATOMIC_SEQ_CST);
    const HRESULT hr = loader.Load(&device, name.c_str());
    __atomic_store_n(&armed, false, __ATOMIC_SEQ_CST);
    *allocations = __atomic_load_n(&counted, __ATOMIC_RELAXED);
    return hr;
}

// The scenes: the fuzzer's seeds, a shape built from a creator through a tweak, an intermediate
// shape and a skin (tests/oom/history.ma), and the sample (whose loads decode its texture: too slow
// to repeat hundreds of times under the sanitizers).
std::vector<fs::path> Scenes() {
#if defined(__SANITIZE_ADDRESS__)
    std::vector<fs::path> scenes;
#else
    std::vector<fs::path> scenes = {QUORLIN_SAMPLE_SCENE};
#endif
    scenes.push_back(fs::path(QUORLIN_SOURCE_DIR) / "tests/oom/history.ma");
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(QUORLIN_SOURCE_DIR) / "tests/fuzz/seeds"))
        scenes.push_back(e.path());
    std::sort(scenes.begin(), scenes.end());
    return scenes;
}

// Fails allocations of one kind in turn over every scene: all of them, or an even spread of at most
// tries a scene.
void FailInTurn(Kind kind, long tries, const char* what) {
    // One thread: the Nth allocation is then the same one in every run.
    setenv("QUORLIN_THREADS", "1", 1);
    IDirect3DDevice9 device;
    long tried = 0, answered = 0, partialTotal = 0;
    for (const fs::path& scene : Scenes()) {
        CSceneLoader loader;
        long total = 0;
        ASSERT_EQ(LoadFailing(loader, device, scene, kind, 0, &total), S_OK) << scene;
        const Shape whole = ShapeOf(loader);
        const long step = std::max(1L, (total + tries - 1) / tries);
        long failures = 0, points = 0, partial = 0;
        for (long n = 1; n <= total; n += step) {
            long made = 0;
            const HRESULT hr = LoadFailing(loader, device, scene, kind, n, &made);
            ++points;
            if (hr == S_OK) {
                // The failed allocation was one the load does without (a texture not decoded, a
                // scratch table): the scene itself is whole. A value of the file that could not be
                // kept answers out of memory instead.
                if (!(ShapeOf(loader) == whole)) {
                    ++partial;
                    ADD_FAILURE() << scene << " " << what << " " << n << ": answered success with less of the scene";
                }
                continue;
            }
            ++failures;
            EXPECT_EQ(hr, E_OUTOFMEMORY) << scene << " " << what << " " << n;
            EXPECT_EQ(ShapeOf(loader), Shape{}) << scene << " " << what << " " << n << ": the loader was not cleared";
        }
        tried += points;
        answered += failures;
        partialTotal += partial;
        long made = 0;
        ASSERT_EQ(LoadFailing(loader, device, scene, kind, 0, &made), S_OK) << scene;
        EXPECT_EQ(ShapeOf(loader), whole) << scene;
#if defined(__SANITIZE_ADDRESS__)
        // Whatever a failed load left unowned is unreachable now (the loader holds the last,
        // whole load): the leak check names it with the stack that allocated it.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << scene << ": failed loads leaked";
#endif
        std::printf("%s: %ld %s, %ld tried, %ld answered out of memory, %ld loaded less\n", scene.filename().c_str(),
                    total, what, points, failures, partial);
    }
    std::printf("%s failed: %ld, answered E_OUTOFMEMORY: %ld, loaded with fewer meshes, materials or bones: %ld\n",
                what, tried, answered, partialTotal);
}

TEST(AllocationFailure, EveryOperatorNewOfALoadFailsInTurn) {
    FailInTurn(Kind::kNew, 1500, "operator new calls");
}

TEST(AllocationFailure, EveryMallocOfTheLoaderFailsInTurn) {
    FailInTurn(Kind::kMalloc, 1500, "malloc, calloc and realloc calls");
}

}  // namespace
