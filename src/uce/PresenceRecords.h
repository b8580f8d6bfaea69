// Flat copies of what the services need from presence documents.
//
// Plain data: a record is allocated zero-filled (`calloc`) and released with `free`. It points into no XML tree. A
// text field always ends in a NUL, and a text that is too long for it is cut. One thread at a time uses a record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace uce {

// Capacities of the text fields, the NUL included.
inline constexpr size_t kUriCapacity = 1025;
inline constexpr size_t kIdCapacity = 128;
inline constexpr size_t kDescriptionCapacity = 64;
inline constexpr size_t kNameCapacity = 32;
inline constexpr size_t kTimestampCapacity = 32;
inline constexpr size_t kTokenCapacity = 16;
inline constexpr size_t kVersionCapacity = 8;

enum class BasicStatus : uint32_t { kOpen = 0, kClosed = 1 };
enum class ResourceState : uint32_t { kActive = 0, kPending = 1, kTerminated = 2 };
enum class NotifyKind : uint32_t { kUnknown = 0, kList = 1, kSingleDocument = 2 };

// Zero-filled, or null without memory.
template <typename Record>
Record* allocateRecord() {
    return static_cast<Record*>(std::calloc(1, sizeof(Record)));
}

// Stores as much of `text` as `field` holds.
template <size_t Capacity>
void setField(char (&field)[Capacity], std::string_view text) {
    field[text.copy(field, Capacity - 1)] = '\0';
}

}  // namespace uce

// One PIDF tuple, with its service description and its servcaps.
struct xrRichPresenceInfo {
    char timestamp[uce::kTimestampCapacity];
    char contact[uce::kUriCapacity];
    uce::BasicStatus basicStatus;  // closed too when the tuple gives none
    char description[uce::kDescriptionCapacity];
    char version[uce::kVersionCapacity];
    char serviceId[uce::kIdCapacity];
    uint32_t audio;                    // 1 or 0
    uint32_t video;                    // 1 or 0
    char duplex[uce::kTokenCapacity];  // "full" or empty
};

// One PIDF document. Its owner frees `tuples`, then the record.
struct xrRichPresenceNotifyIndvResource {
    xrRichPresenceInfo* tuples;  // may be null
    uint32_t tupleCount;         // the valid entries at the front of `tuples`
    char entity[uce::kUriCapacity];
};

// One resource of an RLMI list, with its first instance.
struct xrResourceInfo {
    char uri[uce::kUriCapacity];
    char name[uce::kNameCapacity];
    char instanceId[uce::kTokenCapacity];
    uce::ResourceState state;
    char reason[uce::kTokenCapacity];
    char cid[uce::kIdCapacity];  // the Content-ID of its PIDF document, without angle brackets
    xrResourceInfo* next;
};

// One RLMI document. It owns its chain of resources, which is in document order and lies in one block that the first
// resource begins: `IMSPresenceXmlParser::freePresenceNotifyList` releases them.
struct xrRichPresenceNotifyList {
    char uri[uce::kUriCapacity];  // without parameters
    uint32_t version;
    uint32_t fullState;  // 1 or 0
    char name[uce::kNameCapacity];
    uint32_t resourceCount;
    xrResourceInfo* resources;
};

// The contacts of a list subscription. Whoever builds the record owns `uris`.
struct xrRichPresenceSubscribeList {
    uint32_t count;
    char listName[uce::kNameCapacity];
    char (*uris)[uce::kUriCapacity];  // `count` of them, one after another
};

// A PIDF document in the hands of a collector. It owns `tuples`.
struct xrPresenceNotifyDocument {
    xrRichPresenceInfo* tuples;  // null when the service converted them for its listeners while decoding
    uint32_t tupleCount;         // how many were kept, converted or not
    char entity[uce::kUriCapacity];
    char contentId[uce::kIdCapacity];  // empty outside a list
    xrPresenceNotifyDocument* next;
};

// Collects the documents of one NOTIFY. It owns `list` and the chain of documents, which is in order of arrival.
struct xrPresenceEnNotify {
    uint32_t documentsAdded;
    uint16_t documentsPending;  // the NOTIFY is delivered when this falls to 0
    uce::NotifyKind kind;
    xrRichPresenceNotifyList* list;  // null for a single document
    xrPresenceNotifyDocument* documents;
    xrPresenceNotifyDocument* lastDocument;  // so that appending does not walk the chain
};
