#include "xml/inc/DocumentArena.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "imsframework/ImsLog.h"

namespace xml {

namespace {

// A PIDF document of one contact and its tree fit in the first chunk; each later chunk doubles, up to the largest.
constexpr size_t kFirstChunk = size_t{8} * 1024;
constexpr size_t kLargestChunk = size_t{256} * 1024;
constexpr size_t kAlignment = alignof(std::max_align_t);
// Far beyond any document, and small enough that no sum below overflows.
constexpr size_t kMostBytes = SIZE_MAX / 4;

constexpr size_t aligned(size_t size, size_t alignment = kAlignment) {
    return (size + alignment - 1) & ~(alignment - 1);
}

thread_local DocumentArena* tInnermost = nullptr;

}  // namespace

struct DocumentArena::Chunk {
    Chunk* older;
    size_t size;  // of `bytes`

    char* bytes() { return reinterpret_cast<char*>(this) + aligned(sizeof(Chunk)); }
};

namespace {

// A first chunk that a closed arena left to the next one on its thread: the documents of a NOTIFY come one after the
// other, and each would otherwise take a block of that size from the heap and give it back.
struct SpareChunk {
    SpareChunk() = default;
    SpareChunk(const SpareChunk&) = delete;
    SpareChunk& operator=(const SpareChunk&) = delete;
    ~SpareChunk() { std::free(chunk); }

    void* chunk = nullptr;
};

thread_local SpareChunk tSpare;

}  // namespace

DocumentArena::DocumentArena() : mOuter(tInnermost) {
    tInnermost = this;
}

DocumentArena::~DocumentArena() {
    tInnermost = mOuter;
    while (mChunks != nullptr) {
        Chunk* chunk = std::exchange(mChunks, mChunks->older);
        if (chunk->size == kFirstChunk && tSpare.chunk == nullptr) {
            tSpare.chunk = chunk;
        } else {
            std::free(chunk);
        }
    }
}

DocumentArena* DocumentArena::current() {
    return tInnermost;
}

void* DocumentArena::allocate(size_t size) {
    DocumentArena* arena = tInnermost;
    void* block = arena != nullptr ? arena->take(size, kAlignment) : std::malloc(size);
    if (block == nullptr) {
        IMS_LOG(kError, "<XML Module>: no memory for %zu bytes of a document's tree", size);
    }
    return block;
}

char* DocumentArena::allocateText(size_t size) {
    DocumentArena* arena = tInnermost;
    return static_cast<char*>(arena != nullptr ? arena->take(size, 1) : std::malloc(size));
}

void* DocumentArena::allocateObject(size_t size) {
    void* object = allocate(size);
    if (object == nullptr) {
        std::abort();
    }
    return object;
}

void DocumentArena::release(void* block) {
    if (!holds(block)) {
        std::free(block);
    }
}

void DocumentArena::release(void* block, size_t size) {
    DocumentArena* arena = holderOf(block);
    if (arena == nullptr) {
        std::free(block);
    } else if (size != 0 && size <= kLargestReused) {
        FreeBlock*& released = arena->mReleased[aligned(size) / kAlignment - 1];
        released = new (block) FreeBlock{released};
    }
}

bool DocumentArena::holds(const void* block) {
    return holderOf(block) != nullptr;
}

DocumentArena* DocumentArena::holderOf(const void* block) {
    for (DocumentArena* arena = tInnermost; arena != nullptr; arena = arena->mOuter) {
        if (arena->contains(block)) {
            return arena;
        }
    }
    return nullptr;
}

bool DocumentArena::contains(const void* block) const {
    const auto address = reinterpret_cast<uintptr_t>(block);
    for (Chunk* chunk = mChunks; chunk != nullptr; chunk = chunk->older) {
        const auto begin = reinterpret_cast<uintptr_t>(chunk->bytes());
        if (address >= begin && address < begin + chunk->size) {
            return true;
        }
    }
    return false;
}

void* DocumentArena::take(size_t size, size_t alignment) {
    if (size > kMostBytes) {
        return nullptr;
    }
    size = std::max<size_t>(size, 1);
    if (alignment == kAlignment && size <= kLargestReused) {
        if (FreeBlock*& released = mReleased[aligned(size) / kAlignment - 1]; released != nullptr) {
            return std::exchange(released, released->next);
        }
    }
    char* block = reinterpret_cast<char*>(aligned(reinterpret_cast<uintptr_t>(mFree), alignment));
    if (mFree == nullptr || block > mEnd || static_cast<size_t>(mEnd - block) < size) {
        return takeFromNewChunk(size);
    }
    mFree = block + size;
    return block;
}

// Apart from `take`, which runs for every element and list node of a tree: the chunk fills a few times a document.
void* DocumentArena::takeFromNewChunk(size_t size) {
    const size_t room =
        std::max(aligned(size), mChunks == nullptr ? kFirstChunk : std::min(2 * mChunks->size, kLargestChunk));
    void* spare = room == kFirstChunk ? std::exchange(tSpare.chunk, nullptr) : nullptr;
    auto* chunk = static_cast<Chunk*>(spare != nullptr ? spare : std::malloc(aligned(sizeof(Chunk)) + room));
    if (chunk == nullptr) {
        return nullptr;
    }
    *chunk = {mChunks, room};
    mChunks = chunk;
    char* block = chunk->bytes();
    mEnd = block + room;
    mFree = block + size;
    return block;
}

char* DocumentArena::copy(const char* text, size_t length) {
    auto* copy = length < kMostBytes ? static_cast<char*>(take(length + 1, 1)) : nullptr;
    if (copy == nullptr) {
        IMS_LOG(kError, "<XML Module>: no memory for a copy of a document of %zu bytes", length);
        return nullptr;
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace xml
