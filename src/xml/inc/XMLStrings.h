// The table from which the writers take their names and fixed values. Any thread may call.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// A row of arrXmlStrRef. Only the rows that a writer uses have a name.
enum class e_XmlStrRef : uint32_t {
    kXmlns = 1,
    kXmlVersion = 2,
    kUtf8 = 3,
    kState = 5,
    kTrue = 11,
    kFalse = 12,
    kId = 23,
    kEntry = 30,
    kResourceLists = 80,
    kList = 81,
    kDisplayName = 83,
    kExternal = 84,
    kAnchor = 85,
    kEntryRef = 86,
    kRef = 87,
    kName = 88,
    kUri = 89,
    kVersion = 94,
    kEntity = 95,
    kReason = 105,
    kStatus = 112,
    kPresence = 152,
    kTuple = 153,
    kTimestamp = 154,
    kNote = 155,
    kBasic = 156,
    kContact = 157,
    kPriority = 158,
    kServiceDescription = 159,
    kServiceId = 160,
    kServcaps = 161,
    kAudio = 162,
    kDuplex = 163,
    kSupported = 164,
    kInstance = 170,
    kCid = 171,
    kResource = 172,
    kFullState = 173,
    kVideo = 180,
    kNotSupported = 181,
    kFull = 182,
    kHalf = 183,
    kReceiveOnly = 184,
    kSendOnly = 185,
    kDescription = 190,
    kXsiPrefix = 224,
    kXsiNamespace = 228,
    kCopyControlPrefix = 231,
    kOmaPrefix = 233,
    kCapsPrefix = 239,
    kResourceListsNamespace = 246,
    kCopyControlNamespace = 248,
    kPidfNamespace = 251,
    kOmaNamespace = 252,
    kCapsNamespace = 258,
    kRlmiNamespace = 262,
};

class xr_xml_common_array_definition {
public:
    static constexpr size_t kRowCount = 267;
    static constexpr size_t kRowSize = 100;
    static const char arrXmlStrRef[kRowCount][kRowSize];

    // `row` must be below kRowCount.
    static const char* getStringName(e_XmlStrRef row);

    // An empty token that stands for the table. It is not counted: the first release deletes it for all who hold it.
    static xr_xml_common_array_definition* CreateArrayInstance();
    static void ReleaseArrayInstance();
    static std::atomic<xr_xml_common_array_definition*> m_pXmlStrRef;
};
