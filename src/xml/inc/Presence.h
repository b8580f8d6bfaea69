// The elements of a PIDF presence document (RFC 3863). XMLElement.h says who owns what.
#pragma once

#include <cstdint>
#include <memory>

#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLList.h"

namespace xml {

enum class BasicStatus : uint32_t { kOpen = 0, kClosed = 1, kNotGiven = 2 };
inline constexpr const char* kBasicStatusTexts[] = {"open", "closed"};

}  // namespace xml

namespace PresenceNameSpace {

class xr_status final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_status", "status"};
    xr_status();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    xml::BasicStatus mBasic = xml::BasicStatus::kNotGiven;
    xml::OwnedList<XMLElement> mExtensions;
};

}  // namespace PresenceNameSpace

class xr_contact final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_contact", "contact"};
    xr_contact();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    xml::Text mValue;
    xml::Text mPriority;
};

class xr_note final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_note", "note"};
    xr_note();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    xml::Text mText;
};

class xr_tuple final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_tuple", "tuple"};
    xr_tuple();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    std::unique_ptr<PresenceNameSpace::xr_status> mStatus;
    std::unique_ptr<xr_contact> mContact;
    xml::Text mTimestamp;
    xml::OwnedList<xr_note> mNotes;
    xml::OwnedList<XMLElement> mExtensions;  // the service description and the servcaps are here
    xml::Text mId;
};

class xr_presence final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_presence", "presence", "XMLObject"};
    xr_presence();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;
    virtual int IsRootElement() const;

    xml::OwnedList<xr_tuple> mTuples;
    xml::OwnedList<xr_note> mNotes;
    xml::OwnedList<XMLElement> mExtensions;
    xml::Text mEntity;
};
