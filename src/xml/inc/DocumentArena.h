// Memory for the trees that are read from documents. While an arena is open on a thread, the element objects, lists,
// list nodes and texts of every tree read on that thread come from it, and all of it goes at once when the arena
// closes: a tree costs a few heap blocks instead of one for each node. The texts of a document are read in place,
// from one copy of the document in the arena.
//
// A tree read while an arena is open is deleted before that arena closes, so open the arena first:
//
//     const xml::DocumentArena arena;
//     const xml::ArenaTree<xr_presence> tree(unmarshaller->UnMarshall(text));
//
// Deleting such a tree runs its destructors, and the arena keeps their blocks for what is allocated next; an
// `xml::ArenaTree` (XMLElement.h) lets the tree go with the arena instead when logging is off. Outside any arena,
// everything comes from the heap and goes back to it as before.
//
// An arena belongs to the thread that opened it. Arenas nest; the innermost takes what is allocated, so a tree is
// changed only while its own arena is the innermost, or outside any arena if it was made there.
#pragma once

#include <cstddef>

#include "xml/inc/Inlining.h"

namespace xml {

class DocumentArena {
public:
    DocumentArena();
    ~DocumentArena();
    DocumentArena(const DocumentArena&) = delete;
    DocumentArena& operator=(const DocumentArena&) = delete;

    // `size` bytes, aligned for any object, from the innermost arena of this thread or else from the heap. NULL when
    // memory is out.
    static void* allocate(size_t size);
    // The same for a text, which needs no alignment and so wastes none.
    static char* allocateText(size_t size);
    // The same for a class's `operator new`: memory that is out ends the process, as it does for any `new`.
    static void* allocateObject(size_t size);
    // Takes back what `allocate` or `allocateText` gave. A block of an open arena stays until that arena closes.
    static void release(void* block);
    // The same for a block of `size` bytes, which an arena gives out again for the next allocation of that size: a
    // document that makes and drops elements by the thousand does not grow its arena for each.
    static void release(void* block, size_t size);
    // Whether `block` lies in an arena that is open on this thread.
    static bool holds(const void* block);

    // The innermost arena that is open on this thread, or NULL.
    static DocumentArena* current();
    // A copy of the `length` bytes of `text`, followed by a NUL, or NULL when memory is out.
    char* copy(const char* text, size_t length);

private:
    struct Chunk;

    struct FreeBlock {
        FreeBlock* next;
    };
    // Sizes up to this are given out again once released.
    static constexpr size_t kLargestReused = 512;

    void* take(size_t size, size_t alignment);
    XML_OUT_OF_LINE void* takeFromNewChunk(size_t size);
    bool contains(const void* block) const;
    // The open arena of this thread that holds `block`, or NULL.
    static DocumentArena* holderOf(const void* block);

    // By size: the released blocks of 16 bytes, of 32 bytes, and so on.
    FreeBlock* mReleased[kLargestReused / alignof(std::max_align_t)] = {};
    Chunk* mChunks = nullptr;  // the newest first
    char* mFree = nullptr;     // in the newest chunk
    char* mEnd = nullptr;
    DocumentArena* const mOuter;
};

}  // namespace xml
