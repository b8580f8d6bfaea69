// The elements of a resource list meta-information document (RFC 4662). XMLElement.h says who owns what.
#pragma once

#include <cstdint>

#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLList.h"

namespace xml {

enum class InstanceState : uint32_t { kActive = 0, kPending = 1, kTerminated = 2, kNotGiven = 3 };
inline constexpr const char* kInstanceStateTexts[] = {"active", "pending", "terminated"};

}  // namespace xml

class xr_name final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_name", "name"};
    xr_name();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    xml::Text mValue;
};

class xr_instance final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_instance", "instance", "XMLObject"};
    xr_instance();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    xml::OwnedList<XMLElement> mExtensions;
    xml::Text mId;
    xml::InstanceState mState = xml::InstanceState::kNotGiven;
    xml::Text mReason;
    xml::Text mCid;
    xml::OwnedList<xr_AttributeValuePair> mAttributes;
};

class xr_resource final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_resource", "resource"};
    xr_resource();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;

    xml::OwnedList<xr_name> mNames;
    xml::OwnedList<xr_instance> mInstances;
    xml::Text mUri;
    xml::OwnedList<xr_AttributeValuePair> mAttributes;
};

class xr_list final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_list", "rlmi:list", "XMLObject"};
    xr_list();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;
    int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute) override;
    virtual int IsRootElement() const;

    xml::OwnedList<xr_name> mNames;
    xml::OwnedList<xr_resource> mResources;
    xml::Text mUri;
    uint32_t mVersion = 0;
    uint32_t mFullState = 0;  // 1 or 0
    xml::Text mCid;
    xml::OwnedList<xr_AttributeValuePair> mAttributes;
};
