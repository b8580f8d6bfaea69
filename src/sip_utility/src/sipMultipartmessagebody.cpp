#include "sip_utility/src/sipMultipartmessagebody.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "imsframework/ImsLog.h"
#include "sip_utility/src/xrSipHeader.h"

namespace {

// Deletes `part`, the parts after it and everything below them. A child is moved in front of its parent instead of
// being descended into, so that no shape of tree can exhaust the stack.
void deleteLevel(SipMultipartMessageBody* part) {
    while (part != nullptr) {
        if (SipMultipartMessageBody* const child = part->m_pChildMultipartMessage) {
            part->m_pChildMultipartMessage = std::exchange(child->m_pNextMultipartMessage, part);
            part = child;
        } else {
            delete std::exchange(part, part->m_pNextMultipartMessage);
        }
    }
}

// The slots, one more for the null that ends them, and behind them room for a header in each slot. No object pointer
// is larger than a `void*`.
size_t headerBlockSize(unsigned slots) {
    static_assert(alignof(SipHeader) <= alignof(SipHeader*), "the room for headers follows the slots");
    return (slots + 1) * sizeof(void*) + slots * sizeof(SipHeader);
}

bool replaceText(char*& field, const char* text) {
    std::free(std::exchange(field, strdup(text)));
    return field != nullptr;
}

}  // namespace

SipMultipartMessageBody::SipMultipartMessageBody() {
    IMS_LOG(kDetail, "SipMultipartMessageBody::SipMultipartMessageBody | %x", logAddress(this));
}

SipMultipartMessageBody::~SipMultipartMessageBody() {
    IMS_LOG(kDetail, "SipMultipartMessageBody::~SipMultipartMessageBody | %x", logAddress(this));
    std::free(m_pPreamble);
    std::free(m_pEpilogue);
    releaseMessageBody();
    deleteHeaders();
    dropNestedList();
}

void SipMultipartMessageBody::deleteNext() {
    deleteLevel(std::exchange(m_pNextMultipartMessage, nullptr));
    if (m_pParentMultipartMessage != nullptr) {
        m_pParentMultipartMessage->dropNestedList();
    }
}

void SipMultipartMessageBody::deleteChild() {
    deleteLevel(std::exchange(m_pChildMultipartMessage, nullptr));
    dropNestedList();
}

bool SipMultipartMessageBody::SetMessageBody(unsigned char* data, unsigned int size) {
    return takeMessageBody(data, size, true);
}

bool SipMultipartMessageBody::SetMessageBodyInPlace(unsigned char* data, unsigned int size) {
    return takeMessageBody(data, size, false);
}

bool SipMultipartMessageBody::takeMessageBody(unsigned char* data, unsigned int size, bool copy) {
    IMS_LOG(kFlow, "SipMultipartMessageBody::SetMessageBody | Enter");
    if (data == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetMessageBody | input parameter is null");
        return false;
    }
    if (size == 0) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetMessageBody | no content length");
        return false;
    }
    if (size > kMaxBodyLength) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetMessageBody | body of %u bytes is too long", size);
        return false;
    }
    unsigned char* body = data;
    if (copy) {
        body = static_cast<unsigned char*>(std::malloc(size));
        if (body == nullptr) {
            IMS_LOG(kError, "SipMultipartMessageBody::SetMessageBody | malloc failed");
            return false;
        }
        std::memcpy(body, data, size);
    }
    releaseMessageBody();
    m_pMessageBody = body;
    mBodyInPlace = !copy;
    m_iMessageBodyLen = static_cast<uint16_t>(size);
    IMS_LOG(kFlow, "SipMultipartMessageBody::SetMessageBody | Exit");
    return true;
}

void SipMultipartMessageBody::releaseMessageBody() {
    if (!mBodyInPlace) {
        std::free(m_pMessageBody);
    }
    m_pMessageBody = nullptr;
    mBodyInPlace = false;
}

void SipMultipartMessageBody::SetPreamble(const char* text) {
    if (text == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetPreamble | input parameter is null");
    } else if (!replaceText(m_pPreamble, text)) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetPreamble | strdup failed");
    }
}

void SipMultipartMessageBody::SetEpilogue(const char* text) {
    if (text == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetEpilogue | input parameter is null");
    } else if (!replaceText(m_pEpilogue, text)) {
        IMS_LOG(kError, "SipMultipartMessageBody::SetEpilogue | strdup failed");
    }
}

bool SipMultipartMessageBody::AllocSipHeaders(unsigned char count) {
    deleteHeaders();
    void* const block = std::malloc(headerBlockSize(count));
    if (block == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::AllocSipHeaders | failed");
        return false;
    }
    m_ppSipHeaders = static_cast<SipHeader**>(block);
    std::fill_n(m_ppSipHeaders, count + 1, nullptr);
    mHeaderSlots = count;
    m_iFreeHeaderSlots = count;
    return true;
}

bool SipMultipartMessageBody::AddSipHeaders(SipHeader* header) {
    IMS_LOG(kFlow, "SipMultipartMessageBody[%x]::AddSipHeaders header[%x]| Enter", logAddress(this),
            logAddress(header));
    if (header == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::AddSipHeaders | input parameter is Null");
        return false;
    }
    if (m_iFreeHeaderSlots == 0) {
        IMS_LOG(kError, "SipMultipartMessageBody::AddSipHeaders | array is full");
        return false;
    }
    const int slot = mHeaderCount++;
    m_ppSipHeaders[slot] = header;
    --m_iFreeHeaderSlots;
    IMS_LOG(kFlow, "SipMultipartMessageBody::AddSipHeaders | Exit [icount: %d]", slot);
    return true;
}

void* SipMultipartMessageBody::roomForSipHeader() {
    return m_iFreeHeaderSlots != 0 ? headerRoom(mHeaderCount) : nullptr;
}

void* SipMultipartMessageBody::headerRoom(unsigned slot) const {
    auto* const room = reinterpret_cast<std::byte*>(m_ppSipHeaders + mHeaderSlots + 1);
    return room + slot * sizeof(SipHeader);
}

SipMultipartMessageBody** SipMultipartMessageBody::GetNestedMessagebodyList() {
    IMS_LOG(kFlow, "SipMultipartMessageBody::GetNestedMessagebodyList | Enter");
    if (m_ppNestedMessageBodies != nullptr) {
        return m_ppNestedMessageBodies;
    }
    if (m_pChildMultipartMessage == nullptr) {
        IMS_LOG(kError, "SipMultipartMessageBody::GetNestedMessagebodys | no nested messages");
        return nullptr;
    }
    size_t count = 0;
    for (const auto* child = m_pChildMultipartMessage; child != nullptr; child = child->m_pNextMultipartMessage) {
        ++count;
    }
    m_ppNestedMessageBodies = new SipMultipartMessageBody*[count + 1]();
    SipMultipartMessageBody** slot = m_ppNestedMessageBodies;
    for (auto* child = m_pChildMultipartMessage; child != nullptr; child = child->m_pNextMultipartMessage) {
        *slot++ = child;
    }
    return m_ppNestedMessageBodies;
}

void SipMultipartMessageBody::deleteHeaders() {
    for (unsigned slot = 0; slot < mHeaderCount; ++slot) {
        SipHeader* const header = m_ppSipHeaders[slot];
        IMS_LOG(kDetail, "SipMultipartMessageBody::~SipMultipartMessageBody | %x, deleting sipHeader[%x]",
                logAddress(this), logAddress(header));
        // While the block lives, only the header built in a slot's room can stand there.
        if (header == headerRoom(slot)) {
            header->~SipHeader();
        } else {
            delete header;
        }
    }
    std::free(std::exchange(m_ppSipHeaders, nullptr));
    mHeaderSlots = 0;
    mHeaderCount = 0;
    m_iFreeHeaderSlots = 0;
}

void SipMultipartMessageBody::dropNestedList() {
    delete[] std::exchange(m_ppNestedMessageBodies, nullptr);
}
