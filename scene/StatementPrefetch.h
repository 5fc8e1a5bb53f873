// StatementPrefetch: reads the setAttr statements of a text ahead of the reader, on threads of its
// own, piece by piece. The text is cut into pieces of about one size; a piece holds the statements
// whose keyword starts in it, each read to its end however far past the piece that lies, so where
// the cuts fall changes nothing. The reader asks for the statements in text order: a piece is read
// by the reader's own thread when no thread has taken it yet, and is freed once the reader has
// passed it; threads read at most a few pieces ahead, so that what is read ahead stays small.
//
// A "setAttr" that the reader never dispatches (inside a string, a comment, or values it
// consumes) is read ahead in vain and never asked for; whatever the reader does dispatch is found,
// since every dispatched keyword is a whole token.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "scene/SetAttrPrefetch.h"

class StatementPrefetch {
public:
    // text to end: the whole text (end its first zero byte). threads: the threads that may read,
    // the reader's own among them.
    StatementPrefetch(const char* text, const char* end, int threads, size_t pieceSize);
    ~StatementPrefetch();
    StatementPrefetch(const StatementPrefetch&) = delete;
    StatementPrefetch& operator=(const StatementPrefetch&) = delete;

    // The statement whose "setAttr" keyword ends at key, or null when it was not read ahead.
    // Keys asked for never decrease.
    const PrefetchedSetAttr* Find(const char* key);
    // Makes the calls of a statement that Find gave on node.
    void Play(const PrefetchedSetAttr& statement, CNode& node) const;

    // The piece size a load uses for a text of this size on this many threads; 0 when reading
    // ahead does not pay. QUORLIN_READ_PIECE, a number of bytes, sets it for any text.
    static size_t PieceSizeFor(size_t size, int threads);

private:
    enum class State : std::uint8_t { kWaiting, kReading, kRead };
    struct Piece {
        const char* begin;
        const char* end;
        std::vector<PrefetchedSetAttr> statements;
        std::vector<std::uint32_t> ops;
        State state = State::kWaiting;
    };

    void Read(Piece& piece);
    // Gives piece the buffers of a piece passed before, so that reading ahead allocates and
    // touches new memory only for the first few pieces.
    void TakeBuffers(Piece& piece);
    void Work();
    // Waits until piece i is read, reading it here when no thread has taken it.
    void Await(size_t i);

    const char* text_;
    const char* end_;
    std::vector<Piece> pieces_;
    size_t ahead_ = 1;  // pieces past the reader's that threads may read

    std::mutex mutex_;
    std::condition_variable readCondition_;  // a piece was read
    std::condition_variable workCondition_;  // the reader moved on, or the end
    size_t next_ = 0;     // the next piece for a thread to take
    size_t current_ = 0;  // the reader's piece
    bool stop_ = false;
    size_t cursor_ = 0;   // the reader's statement in its piece
    bool currentRead_ = false;
    std::vector<std::thread> threads_;
    // Buffers of passed pieces, emptied, for pieces still to be read (guarded by mutex_).
    std::vector<std::vector<PrefetchedSetAttr>> spareStatements_;
    std::vector<std::vector<std::uint32_t>> spareOps_;
};
