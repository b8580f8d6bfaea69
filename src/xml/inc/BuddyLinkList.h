#pragma once

// One node of a singly linked list. A list is a head node whose data means nothing. Nodes come from `new`; what the
// data points to is the user's. For one thread.
class BuddyLinkList {
public:
    // Makes a new node this one's successor; call it on the last node, as a former successor is not kept.
    BuddyLinkList* Append(void* data);
    BuddyLinkList* SeekEnd();
    // Unlinks the last node after this one for the caller to delete; NULL when there is none.
    BuddyLinkList* RemoveLast();
    // Deletes every node after this one, handing its data to `release` when that is given.
    void FreeList(void (*release)(void*));

    void* mData = nullptr;
    BuddyLinkList* mNext = nullptr;
};
