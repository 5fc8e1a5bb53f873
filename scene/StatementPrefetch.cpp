// StatementPrefetch: the pieces, the threads that read them, and the reader's walk through them.
#include "scene/StatementPrefetch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "scene/CTextInput.h"

namespace {

constexpr std::string_view kKeyword = "setAttr";
constexpr int kMostThreads = 8;

}  // namespace

StatementPrefetch::StatementPrefetch(const char* text, const char* end, int threads, size_t pieceSize)
    : text_(text), end_(end) {
    // The reader's own thread plays a piece in about the time four threads take to read one each:
    // more threads than a few past that only wait, and compete for the cores the reader needs.
    threads = std::min(threads, kMostThreads);
    ahead_ = threads > 1 ? static_cast<size_t>(threads) + 2 : 1;
    if (pieceSize == 0) pieceSize = 1;
    const size_t size = static_cast<size_t>(end - text);
    pieces_.resize((size + pieceSize - 1) / pieceSize);
    for (size_t i = 0; i < pieces_.size(); ++i) {
        pieces_[i].begin = text + i * pieceSize;
        pieces_[i].end = i + 1 < pieces_.size() ? pieces_[i].begin + pieceSize : end;
    }
    spareStatements_.reserve(pieces_.size());
    spareOps_.reserve(pieces_.size());
    try {
        for (int k = 1; k < threads && static_cast<size_t>(k) < pieces_.size(); ++k) threads_.emplace_back([this] { Work(); });
    } catch (...) {
        // No more threads: those started and the reader's own read the pieces.
    }
}

StatementPrefetch::~StatementPrefetch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    workCondition_.notify_all();
    for (std::thread& t : threads_) t.join();
}

size_t StatementPrefetch::PieceSizeFor(size_t size, int threads) {
    if (threads <= 1) return 0;
    // QUORLIN_READ_PIECE: a piece size of its own (in bytes; tests cut texts small with it).
    if (const char* text = std::getenv("QUORLIN_READ_PIECE")) {
        char* end = nullptr;
        const long long n = std::strtoll(text, &end, 10);
        if (end != text && *end == '\0' && n > 0) return static_cast<size_t>(n);
    }
    // Below a megabyte the threads cost more than they save.
    if (size < (size_t{1} << 20)) return 0;
    size_t piece = size / (static_cast<size_t>(threads) * 8);
    if (piece < (size_t{64} << 10)) piece = size_t{64} << 10;
    if (piece > (size_t{512} << 10)) piece = size_t{512} << 10;
    return piece;
}

void StatementPrefetch::TakeBuffers(Piece& piece) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!spareStatements_.empty()) {
        piece.statements = std::move(spareStatements_.back());
        spareStatements_.pop_back();
    }
    if (!spareOps_.empty()) {
        piece.ops = std::move(spareOps_.back());
        spareOps_.pop_back();
    }
}

void StatementPrefetch::Read(Piece& piece) {
    TakeBuffers(piece);
    try {
        // Every "setAttr" that starts in the piece and is a whole token.
        const char* from = piece.begin;
        const char* searchEnd = piece.end + (kKeyword.size() - 1) < end_ ? piece.end + (kKeyword.size() - 1) : end_;
        while (from < piece.end) {
            const void* hit = memmem(from, static_cast<size_t>(searchEnd - from), kKeyword.data(), kKeyword.size());
            if (hit == nullptr) break;
            const char* q = static_cast<const char*>(hit);
            const char* after = q + kKeyword.size();
            from = after;
            if (q > text_ && !CTextInput::IsWhiteSpace(q[-1])) continue;
            if (after < end_ && !CTextInput::IsWhiteSpace(*after)) continue;
            CTextInput in(after, end_);
            PrefetchedSetAttr statement;
            if (!PrefetchSetAttr(in, &statement, piece.ops)) continue;
            piece.statements.push_back(statement);
            // The statement's own text holds no statement the reader dispatches after this one
            // (should this one not be dispatched, the reader reads what it misses in place).
            if (in.Position() > from) from = in.Position();
        }
    } catch (...) {
        // Out of memory: nothing of the piece is read ahead; the reader reads it in place.
        piece.statements = {};
        piece.ops = {};
    }
}

void StatementPrefetch::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (next_ < current_) next_ = current_;
        while (!stop_ && next_ < pieces_.size() && next_ >= current_ + ahead_) {
            workCondition_.wait(lock);
            if (next_ < current_) next_ = current_;
        }
        if (stop_ || next_ >= pieces_.size()) return;
        Piece& piece = pieces_[next_++];
        if (piece.state != State::kWaiting) continue;
        piece.state = State::kReading;
        lock.unlock();
        Read(piece);
        lock.lock();
        piece.state = State::kRead;
        readCondition_.notify_all();
    }
}


void StatementPrefetch::Await(size_t i) {
    Piece& piece = pieces_[i];
    std::unique_lock<std::mutex> lock(mutex_);
    if (piece.state == State::kWaiting) {
        piece.state = State::kReading;
        lock.unlock();
        Read(piece);
        lock.lock();
        piece.state = State::kRead;
        return;
    }
    readCondition_.wait(lock, [&] { return piece.state == State::kRead; });
}

const PrefetchedSetAttr* StatementPrefetch::Find(const char* key) {
    const char* start = key - kKeyword.size();
    while (current_ < pieces_.size() && start >= pieces_[current_].end) {
        // The reader has passed this piece: it is freed (a piece no thread took is never read).
        Piece& passed = pieces_[current_];
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (passed.state == State::kWaiting) passed.state = State::kRead;
            readCondition_.wait(lock, [&] { return passed.state == State::kRead; });
            ++current_;
            // Its buffers go to the pieces after it (their room kept; pushing cannot fail, as
            // room for every piece's buffers was made at the start).
            passed.statements.clear();
            passed.ops.clear();
            spareStatements_.push_back(std::move(passed.statements));
            spareOps_.push_back(std::move(passed.ops));
        }
        workCondition_.notify_all();
        cursor_ = 0;
        currentRead_ = false;
    }
    if (current_ == pieces_.size() || start < pieces_[current_].begin) return nullptr;
    if (!currentRead_) {
        Await(current_);
        currentRead_ = true;
    }
    const std::vector<PrefetchedSetAttr>& statements = pieces_[current_].statements;
    while (cursor_ < statements.size() && statements[cursor_].key < key) ++cursor_;
    return cursor_ < statements.size() && statements[cursor_].key == key ? &statements[cursor_] : nullptr;
}

void StatementPrefetch::Play(const PrefetchedSetAttr& statement, CNode& node) const {
    PlayPrefetchedValues(pieces_[current_].ops.data(), statement.opBegin, statement.opEnd, node);
}
