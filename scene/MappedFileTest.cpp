// Tests of MappedFile when the file is truncated while it is mapped: the reads that follow (on the
// thread that mapped it or on others) give the bytes still in the file and zeros after them instead
// of ending the process, the mapping says it was cut, and a load of a scene truncated while it is
// read either loads or fails with that reason.
#include "scene/MappedFile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "gfx/Device.h"
#include "scene/CSceneLoader.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class TruncatedWhileMapped : public ::testing::Test {
protected:
    void Write(const std::string& text) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Every byte of the mapping, read one at a time, as the reader's scans touch them.
    static std::string ReadAll(const MappedFile& mapped) {
        std::string bytes(mapped.Size(), '\0');
        const volatile char* data = mapped.Data();
        for (size_t i = 0; i < mapped.Size(); ++i) bytes[i] = data[i];
        return bytes;
    }
    TempFolder temp{"quorlin-mapped"};
    fs::path file = temp.File("mapped");
};

const size_t kPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));

TEST_F(TruncatedWhileMapped, ReadsGiveWhatIsLeftThenZeros) {
    struct Case {
        const char* name;
        size_t keep;  // bytes left in the file
    } cases[] = {
        {"to nothing", 0},
        {"within the first page", kPage / 2},
        {"at a page boundary", 2 * kPage},
        {"within a later page", 3 * kPage + 17},
    };
    for (const Case& c : cases) {
        std::string text(5 * kPage, 'a');
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
        Write(text);
        MappedFile mapped;
        ASSERT_EQ(mapped.Open(file), S_OK) << c.name;
        EXPECT_FALSE(mapped.Cut()) << c.name;
        fs::resize_file(file, c.keep);
        const std::string read = ReadAll(mapped);
        EXPECT_EQ(read.substr(0, c.keep), text.substr(0, c.keep)) << c.name;
        EXPECT_EQ(read.find_first_not_of('\0', c.keep), std::string::npos) << c.name << ": bytes past the cut";
        // The last page the file still reaches is whole (the kernel zero-fills its tail): only a
        // cut before the mapping's last page leaves pages behind that no file holds.
        EXPECT_EQ(mapped.Cut(), (c.keep + kPage - 1) / kPage < 5) << c.name;
        const bool cut = mapped.Cut();
        mapped.Close();
        EXPECT_EQ(mapped.Cut(), cut) << c.name << ": kept after Close";
        ASSERT_EQ(mapped.Open(file), S_OK) << c.name;
        EXPECT_FALSE(mapped.Cut()) << c.name << ": a new mapping starts whole";
    }
}

TEST_F(TruncatedWhileMapped, ReadsOnOtherThreads) {
    Write(std::string(64 * kPage, 'x'));
    MappedFile first, second;
    ASSERT_EQ(first.Open(file), S_OK);
    ASSERT_EQ(second.Open(file), S_OK);
    fs::resize_file(file, 8 * kPage);
    // Four threads read the two mappings at once, each its own stride of pages.
    std::vector<std::thread> readers;
    std::atomic<size_t> wrong{0};
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&, t] {
            const MappedFile& mapped = t % 2 == 0 ? first : second;
            const volatile char* data = mapped.Data();
            for (size_t page = static_cast<size_t>(t) / 2; page < 64; page += 2) {
                const char expected = page < 8 ? 'x' : '\0';
                if (data[page * kPage] != expected || data[page * kPage + kPage - 1] != expected) ++wrong;
            }
        });
    }
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(wrong.load(), 0u);
    EXPECT_TRUE(first.Cut());
    EXPECT_TRUE(second.Cut());
}

TEST_F(TruncatedWhileMapped, OtherBusErrorsStillEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Write(std::string(4 * kPage, 'y'));
    EXPECT_DEATH(
        {
            MappedFile mapped;  // the handler is in place
            if (mapped.Open(file) != S_OK) std::abort();
            // A mapping of the program's own, not MappedFile's: its bus error is not answered here.
            const int fd = open(file.c_str(), O_RDONLY);
            void* own = mmap(nullptr, 4 * kPage, PROT_READ, MAP_PRIVATE, fd, 0);
            fs::resize_file(file, 0);
            const volatile char* data = static_cast<const char*>(own);
            std::fprintf(stderr, "read %d\n", data[2 * kPage]);
        },
        "");
}

// A scene of many statements, big enough that a load takes a while.
std::string BigScene() {
    std::string text = "createNode transform -n \"t\";\n";
    for (int i = 0; i < 200000; ++i) text += "\tsetAttr \".t\" -type \"double3\" 1 2 3 ;\n";
    text += "createNode joint -n \"last\";\n";
    return text;
}

TEST_F(TruncatedWhileMapped, LoadOfASceneTruncatedWhileReadLoadsOrFailsCleanly) {
    const std::string scene = BigScene();
    IDirect3DDevice9 device;
    CSceneLoader loader;
    int loaded = 0, cut = 0;
    for (int round = 0; round < 8; ++round) {
        Write(scene);
        std::atomic<bool> started{false};
        // Another thread truncates the file a little after the load has begun, at a different
        // moment each round.
        std::thread cutter([&] {
            while (!started.load()) std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::microseconds(1500 * round));
            fs::resize_file(file, static_cast<size_t>(round) * 1000);
        });
        started = true;
        const HRESULT hr = loader.Load(&device, file);
        cutter.join();
        if (hr == S_OK) {
            ++loaded;
            continue;
        }
        EXPECT_EQ(hr, E_FAIL) << "round " << round;
        EXPECT_EQ(loader.LastStatus().reason, LoadStatus::Reason::kUnreadable) << loader.LastStatus().Text();
        EXPECT_NE(loader.LastStatus().Text().find("cut short"), std::string::npos) << loader.LastStatus().Text();
        EXPECT_EQ(loader.rootFrame, nullptr) << "round " << round << ": nothing of a cut file is kept";
        ++cut;
    }
    std::printf("loads of a file truncated while read: %d loaded, %d cut short\n", loaded, cut);
}

}  // namespace
