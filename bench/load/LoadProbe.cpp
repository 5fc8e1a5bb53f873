// quorlin-load-probe: one measured step of the load benchmark, run in a process of its own so that
// its time and peak memory are its own. Prints the seconds the step took inside the process.
//   floor FILE      read the whole file into memory (from the page cache when it is warm)
//   reader FILE     the statement reader alone over the file already in memory
//   tinyobj FILE    tinyobjloader parses the OBJ (triangulating)
//   assimp FILE     assimp imports the OBJ with the post-processing the viewer's build matches
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "gfx/GrowableArray.h"
#include "nodes/CNode.h"
#include "scene/NodeTypeTable.h"
#include "scene/StatementPrefetch.h"
#include "scene/StatementReader.h"
#include "system/ParallelFor.h"

#ifdef QUORLIN_BENCH_TINYOBJ
#include <tiny_obj_loader.h>
#endif
#ifdef QUORLIN_BENCH_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

bool ReadAll(const char* path, std::unique_ptr<char[]>* text, size_t* size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (fstat(fd, &st) != 0) return close(fd), false;
    text->reset(new char[size_t(st.st_size) + 1]);
    size_t got = 0;
    while (got < size_t(st.st_size)) {
        ssize_t n = read(fd, text->get() + got, size_t(st.st_size) - got);
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    *size = got;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("Usage: quorlin-load-probe floor|reader|tinyobj|assimp FILE\n", stderr);
        return 2;
    }
    const std::string step = argv[1];
    const char* file = argv[2];
    double seconds = 0;
    long long items = 0;
    if (step == "floor") {
        const auto start = Clock::now();
        std::unique_ptr<char[]> text;
        size_t size = 0;
        if (!ReadAll(file, &text, &size)) return 1;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        items = static_cast<long long>(size);
    } else if (step == "reader") {
        std::unique_ptr<char[]> text;
        size_t size = 0;
        if (!ReadAll(file, &text, &size)) return 1;
        GrowableArray<CNode*> nodes;
        const auto start = Clock::now();
        // As a load reads: on the load's threads, with the load's pieces.
        NodeTypeTable types;
        const int threads = LoadThreadCount();
        ReadStatements(text.get(), size, nodes, types, nullptr, nullptr, threads,
                       StatementPrefetch::PieceSizeFor(size, threads));
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        items = nodes.GetSize();
        for (CNode* node : nodes) delete node;
#ifdef QUORLIN_BENCH_TINYOBJ
    } else if (step == "tinyobj") {
        const auto start = Clock::now();
        tinyobj::ObjReaderConfig config;
        config.triangulate = true;
        config.mtl_search_path = "";
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(file, config)) return 1;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (const auto& shape : reader.GetShapes()) items += static_cast<long long>(shape.mesh.num_face_vertices.size());
#endif
#ifdef QUORLIN_BENCH_ASSIMP
    } else if (step == "assimp") {
        const auto start = Clock::now();
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file, aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                           aiProcess_GenSmoothNormals | aiProcess_ImproveCacheLocality |
                                                           aiProcess_SortByPType);
        if (scene == nullptr) return 1;
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) items += scene->mMeshes[m]->mNumFaces;
#endif
    } else {
        std::fprintf(stderr, "quorlin-load-probe: no step %s in this build\n", step.c_str());
        return 2;
    }
    std::printf("%.6f %lld\n", seconds, items);
    return 0;
}
