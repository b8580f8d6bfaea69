/*
 * Grows, walks and empties a singly linked chain from its head node, which no method here removes
 * or frees.
 */
#include "xml/inc/BuddyLinkList.h"

#include <utility>

// Call it on the last node, because the link it overwrites is not freed.
BuddyLinkList* BuddyLinkList::Append(void* data) {
    mNext = new BuddyLinkList{data, nullptr};
    return mNext;
}

BuddyLinkList* BuddyLinkList::SeekEnd() {
    BuddyLinkList* node = this;
    while (node->mNext != nullptr) {
        node = node->mNext;
    }
    return node;
}

// The caller takes over the unlinked node; NULL means that the head stood alone.
BuddyLinkList* BuddyLinkList::RemoveLast() {
    BuddyLinkList* beforeLast = this;
    while (beforeLast->mNext != nullptr && beforeLast->mNext->mNext != nullptr) {
        beforeLast = beforeLast->mNext;
    }
    return std::exchange(beforeLast->mNext, nullptr);
}

void BuddyLinkList::FreeList(void (*release)(void*)) {
    while (mNext != nullptr) {
        if (release != nullptr) {
            release(mNext->mData);
        }
        delete std::exchange(mNext, mNext->mNext);
    }
}
