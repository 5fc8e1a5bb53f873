// MappedFile: open, fstat, mmap read-only and private, and the kernel told to read the file ahead.
// A page of the mapping that lies beyond the file's end (the file was truncated after it was
// mapped) or that cannot be read raises SIGBUS when touched. The handler here looks the address up
// in a table of the open mappings; for one of them it maps zero pages over the rest of that mapping
// and marks it cut, and the faulting read resumes and reads zeros. This works on whichever thread
// reads, with nothing unwound: the reader sees a text that ends early, and the loader asks Cut().
// Any other bus error goes to the handler that was there before (or ends the process as usual).
#include "scene/MappedFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

namespace {

// The open mappings. A slot is taken with a compare-exchange on its begin; the handler only reads.
constexpr int kSlots = 64;
struct MappedRange {
    std::atomic<std::uintptr_t> begin{0};  // 0: free; kTaking while its end is being written
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr std::uintptr_t kTaking = 1;
MappedRange mappedRanges[kSlots];
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the bus-error handler reads the table without locks");

std::uintptr_t pageSize = 4096;
struct sigaction previousAction;

void PassOn(int signal, siginfo_t* info, void* context) {
    if ((previousAction.sa_flags & SA_SIGINFO) != 0 && previousAction.sa_sigaction != nullptr) {
        previousAction.sa_sigaction(signal, info, context);
    } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
        previousAction.sa_handler(signal);
    } else {
        // The default action: returning re-runs the faulting access, which now ends the process
        // with SIGBUS as it would have without this handler.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
    }
}

void OnBusError(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (MappedRange& range : mappedRanges) {
        const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
        if (begin <= kTaking) continue;
        const std::uintptr_t end = range.end.load(std::memory_order_acquire);
        if (address < begin || address >= end) continue;
        // Zero pages from the faulting one to the mapping's end: the file holds none of them now.
        const std::uintptr_t page = address & ~(pageSize - 1);
        void* zeros = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (zeros == MAP_FAILED) break;
        range.cut.store(true, std::memory_order_release);
        errno = savedErrno;
        return;
    }
    errno = savedErrno;
    PassOn(signal, info, context);
}

void InstallBusErrorHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        const long size = sysconf(_SC_PAGESIZE);
        if (size > 0) pageSize = static_cast<std::uintptr_t>(size);
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, &previousAction);
    });
}

// A free slot for [begin, end), or -1 when all are taken.
int TakeSlot(std::uintptr_t begin, std::uintptr_t end) {
    for (int i = 0; i < kSlots; ++i) {
        std::uintptr_t expected = 0;
        if (!mappedRanges[i].begin.compare_exchange_strong(expected, kTaking, std::memory_order_acq_rel))
            continue;
        mappedRanges[i].cut.store(false, std::memory_order_relaxed);
        mappedRanges[i].end.store(end, std::memory_order_release);
        mappedRanges[i].begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

}  // namespace

HRESULT MappedFile::Open(const std::filesystem::path& path) {
    Close();
    error_ = 0;
    notRegular_ = false;
    cut_ = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error_ = errno;
        return E_FAIL;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error_ = errno;
        close(fd);
        return E_FAIL;
    }
    if (!S_ISREG(st.st_mode) || st.st_size < 0) {
        notRegular_ = true;
        close(fd);
        return E_FAIL;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    if (size == 0) {
        close(fd);
        return S_OK;
    }
    InstallBusErrorHandler();
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    const int error = errno;
    close(fd);  // the mapping keeps the file
    if (data == MAP_FAILED) {
        error_ = error == ENOMEM ? 0 : error;
        return error == ENOMEM ? E_OUTOFMEMORY : E_FAIL;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    slot_ = TakeSlot(begin, begin + size);
    if (slot_ < 0) {
        munmap(data, size);
        return E_OUTOFMEMORY;
    }
    madvise(data, size, MADV_WILLNEED);
    data_ = static_cast<char*>(data);
    size_ = size;
    return S_OK;
}

void MappedFile::DropResident() {
    if (data_ != nullptr) madvise(data_, size_, MADV_DONTNEED);
}

bool MappedFile::Cut() const {
    return slot_ >= 0 ? mappedRanges[slot_].cut.load(std::memory_order_acquire) : cut_;
}

void MappedFile::Close() {
    if (slot_ >= 0) {
        // Out of the table before the pages go, so that the handler never claims a range that
        // something else may be mapped at next.
        cut_ = mappedRanges[slot_].cut.load(std::memory_order_acquire);
        mappedRanges[slot_].end.store(0, std::memory_order_relaxed);
        mappedRanges[slot_].begin.store(0, std::memory_order_release);
        slot_ = -1;
    }
    if (data_ != nullptr) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}
