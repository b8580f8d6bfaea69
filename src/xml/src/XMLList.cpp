/*
 * A singly linked list of untyped keys in the order they were added, with its nodes taken from
 * DocumentArena. Head, tail and count change together in Add and Remove, and a cursor remembers
 * the last position looked up by index. The list does not own its keys: destroying it frees the
 * nodes alone, while DeleteElementList deletes the keys as well.
 */
#include "xml/inc/XMLList.h"

#include <cstdlib>
#include <limits>

#include "imsframework/ImsLog.h"
#include "xml/inc/DocumentArena.h"

using xml::DocumentArena;

XrSingleElementList::XrSingleElementList() {
    IMS_LOG(kDetail, "<XML Module>: XrSingleElementList::XrSingleElementList");
}

XrSingleElementList::~XrSingleElementList() {
    IMS_LOG(kDetail, "<XML Module>: XrSingleElementList::XrSingleElementList");
    while (m_pHead != nullptr) {
        // The next pointer is read and stored in the head before the old node is released.
        DocumentArena::release(std::exchange(m_pHead, m_pHead->m_pNext), sizeof(Node));
    }
}

void* XrSingleElementList::operator new(size_t size) {
    return DocumentArena::allocateObject(size);
}

void XrSingleElementList::operator delete(void* list, size_t size) {
    DocumentArena::release(list, size);
}

// Appends at the tail without walking the list. The cursor stays valid, since no existing index
// shifts.
int XrSingleElementList::Add(void* key) {
    IMS_LOG(kDetail, "<XML Module>: XrSingleElementList::Add");
    // Tested before anything is allocated, so the count cannot wrap round to 0.
    if (m_iListCount == std::numeric_limits<decltype(m_iListCount)>::max()) {
        IMS_LOG(kError, "<XML Module>: XrSingleElementList:Add list is full");
        return 0;
    }
    auto* node = static_cast<Node*>(DocumentArena::allocate(sizeof(Node)));
    if (node == nullptr) {
        IMS_LOG_TEXT(kError, m_pHead == nullptr ? "<XML Module>: XrSingleElementList:Add m_pHead Buffer is NULL"
                                                : "<XML Module>: XrSingleElementList:Add pTravNode Buffer is NULL");
        return 0;
    }
    *node = {key, nullptr};
    (m_pTail != nullptr ? m_pTail->m_pNext : m_pHead) = node;
    // Moved only now, as the statement above needs the old tail to link the new node. In an empty
    // list that tail is null and the node becomes the head.
    m_pTail = node;
    ++m_iListCount;
    IMS_LOG(kDetail, "<XML Module>: m_iListCount: %d", m_iListCount);
    return 1;
}

int XrSingleElementList::Remove(void* key) {
    IMS_LOG(kDetail, "<XML Module>: XrSingleElementList::Remove");
    if (m_pHead == nullptr) {
        IMS_LOG(kError, "<XML Module> XrSingleElementList::Remove: Head itself is null");
        return 0;
    }
    Node* previous = nullptr;
    Node* node = m_pHead;
    // Compares pointers, not what they point at, and stops at the first match, so of a key added
    // twice one stays.
    while (node != nullptr && node->m_pKey != key) {
        previous = std::exchange(node, node->m_pNext);
    }
    // A NULL key is reported as not found even if a node holds one.
    if (node == nullptr || key == nullptr) {
        IMS_LOG(kError, "<XML Module> XrSingleElementList::Remove: Entry not found in the list");
        return 0;
    }
    (previous != nullptr ? previous->m_pNext : m_pHead) = node->m_pNext;
    // When the last node goes, the one before it becomes the tail. If it was the only node, head
    // and tail are both null again.
    if (node == m_pTail) {
        m_pTail = previous;
    }
    DocumentArena::release(node, sizeof(Node));
    // The cursor may point at the node just freed, and later indices have moved down by one.
    m_pCursor = nullptr;
    --m_iListCount;
    return 1;
}

void* XrSingleElementList::GetKeyAtIndex(uint16_t index) {
    if (GetPtrToListHead() == nullptr) {
        return nullptr;
    }
    if (index >= m_iListCount) {
        IMS_LOG(kError, "XrSingleElementList::GetKeyAtIndex: Invalid index");
        return nullptr;
    }
    // Walking forward by index is cheap: index 5 after index 3 takes two steps. Going back, say to
    // index 1, starts again at the head.
    if (m_pCursor == nullptr || index < m_iCursorIndex) {
        m_pCursor = m_pHead;
        m_iCursorIndex = 0;
    }
    for (; m_iCursorIndex < index; ++m_iCursorIndex) {
        m_pCursor = m_pCursor->m_pNext;
    }
    return m_pCursor->m_pKey;
}

XrSingleElementList::Node* XrSingleElementList::GetPtrToListHead() {
    if (m_pHead == nullptr) {
        IMS_LOG(kError, "XrSingleElementList::GetKeyAtIndex: Head itself is null and No item is there to be removed");
    }
    return m_pHead;
}

// The end is the null behind the last node, not the tail node itself.
XrSingleElementList::Node* XrSingleElementList::GetPtrToListEnd() {
    GetPtrToListHead();  // reports an empty list
    return nullptr;
}

void xr_xml_common_methods::DeleteElementList(XrSingleElementList* list) {
    if (list == nullptr) {
        return;
    }
    for (auto* node = list->GetPtrToListHead(); node != nullptr; node = node->m_pNext) {
        // The keys must have been added as XMLObject pointers, because a cast from void* checks
        // nothing.
        delete static_cast<XMLObject*>(node->m_pKey);
    }
    delete list;
}
