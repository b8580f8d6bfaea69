// The lists in which elements keep their children. A list belongs to one thread: even reading by index changes it. A
// list and its nodes come from the thread's open `xml::DocumentArena`, if there is one.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "xml/inc/XMLElement.h"

// A singly linked list that owns its nodes and never its keys.
class XrSingleElementList {
public:
    struct Node {
        void* m_pKey;
        Node* m_pNext;
    };

    XrSingleElementList();
    ~XrSingleElementList();
    XrSingleElementList(const XrSingleElementList&) = delete;
    XrSingleElementList& operator=(const XrSingleElementList&) = delete;

    // From the thread's open arena, if any.
    static void* operator new(size_t size);
    static void operator delete(void* list, size_t size);

    // Appends in constant time. 1, or 0 when the list holds 65,535 keys already or memory is out.
    int Add(void* key);
    // Unlinks the first node that holds the non-NULL `key`. 1, or 0 when there is none.
    int Remove(void* key);
    // NULL at or beyond the count. A walk by rising index takes constant time per step.
    void* GetKeyAtIndex(uint16_t index);

    Node* GetPtrToListHead();
    // Always NULL: the end of a walk along `m_pNext`.
    Node* GetPtrToListEnd();

    uint16_t m_iListCount = 0;  // for callers to read

private:
    uint16_t m_iCursorIndex = 0;
    Node* m_pCursor = nullptr;  // the node that GetKeyAtIndex found last
    Node* m_pHead = nullptr;
    Node* m_pTail = nullptr;
};

class xr_xml_common_methods {
public:
    // Deletes every key as an element or attribute object, then the list. NULL is ignored.
    static void DeleteElementList(XrSingleElementList* list);
};

namespace xml {

// A list field of an element: an XrSingleElementList, made on first use, together with the ownership of its keys.
//
//     for (const xr_tuple* tuple : presence.mTuples) { ... }
template <typename T>
class OwnedList {
public:
    class Iterator {
    public:
        explicit Iterator(const XrSingleElementList::Node* node) : mNode(node) {}
        T* operator*() const { return static_cast<T*>(mNode->m_pKey); }
        void operator++() { mNode = mNode->m_pNext; }
        bool operator==(const Iterator&) const = default;

    private:
        const XrSingleElementList::Node* mNode;
    };

    OwnedList() = default;
    ~OwnedList() { reset(nullptr); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;

    uint16_t size() const { return mList != nullptr ? mList->m_iListCount : 0; }
    bool empty() const { return size() == 0; }
    // NULL at or beyond the size.
    T* at(uint16_t index) const { return index < size() ? static_cast<T*>(mList->GetKeyAtIndex(index)) : nullptr; }

    Iterator begin() const { return Iterator(empty() ? nullptr : mList->GetPtrToListHead()); }
    Iterator end() const { return Iterator(nullptr); }

    // False when the list is full; `entry` then stays the caller's.
    bool adopt(T* entry) {
        if (mList == nullptr) {
            mList = new XrSingleElementList;
        }
        if (mList->Add(entry) == 0) {
            return false;
        }
        entry->markAdopted();
        return true;
    }

    // False when the list is full; `entry` is then released.
    bool append(std::unique_ptr<T> entry) { return adopt(entry.get()) && entry.release() != nullptr; }

    // The list itself: NULL until the first entry.
    XrSingleElementList* get() const { return mList; }

    // Releases the entries held and takes over `list` with its keys.
    void reset(XrSingleElementList* list) {
        XrSingleElementList* previous = std::exchange(mList, list);
        if (previous != nullptr && previous != list) {
            xr_xml_common_methods::DeleteElementList(previous);
        }
    }

private:
    XrSingleElementList* mList = nullptr;
};

}  // namespace xml
