// MappedFile: a scene file's bytes mapped read-only into memory instead of copied, for the length
// of one reading. Pages come from the page cache as the reader touches them. A file cut short (or
// unreadable) while it is mapped does not end the process: the pages it no longer backs read as
// zero bytes, and Cut() says so.
#pragma once
#include <cstddef>
#include <filesystem>

#include "gfx/D3DTypes.h"

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile() { Close(); }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps the file; E_FAIL when it is no regular file or cannot be opened or mapped, E_OUTOFMEMORY
    // when the address space is exhausted (or every slot for mapped files is taken). The name is
    // opened without blocking, so that one that has turned into a pipe cannot stall. An empty file
    // maps to an empty text.
    HRESULT Open(const std::filesystem::path& path);
    void Close();
    // Why the last Open failed: the errno of the open, stat or map (0 when none), and whether the
    // name is something other than a regular file (a folder, a device, a pipe).
    int Error() const { return error_; }
    bool NotRegularFile() const { return notRegular_; }

    // Gives the pages read so far back to the page cache: they stop counting as this process's
    // memory, and a later read of them maps them again, unchanged.
    void DropResident();

    const char* Data() const { return data_ != nullptr ? data_ : ""; }
    size_t Size() const { return size_; }
    // Whether a read, on any thread, met a page that the file no longer held (it was truncated
    // while mapped, or its storage failed): that page and the rest of the mapping read as zeros
    // from then on. Kept after Close, until the next Open.
    bool Cut() const;

private:
    char* data_ = nullptr;
    size_t size_ = 0;
    int slot_ = -1;  // this mapping's entry in the table that the bus-error handler consults
    bool cut_ = false;
    int error_ = 0;
    bool notRegular_ = false;
};
