// The service capability elements of RFC 5196. XMLElement.h says who owns what.
#pragma once

#include <cstdint>
#include <memory>

#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLList.h"

// A set of duplex modes: the content of `supported` or `notsupported`.
class xr_ns_caps_duplextypes final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_caps_duplextypes", "duplexTypes"};
    xr_ns_caps_duplextypes();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    std::unique_ptr<xr_string> mFull;
    std::unique_ptr<xr_string> mHalf;
    std::unique_ptr<xr_string> mReceiveOnly;
    std::unique_ptr<xr_string> mSendOnly;
    xml::OwnedList<XMLElement> mExtensions;
};

// The `duplex` element.
class xr_ns_caps_duplextype final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_caps_duplextype", "duplextype"};
    xr_ns_caps_duplextype();
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    std::unique_ptr<xr_ns_caps_duplextypes> mSupported;
    std::unique_ptr<xr_ns_caps_duplextypes> mNotSupported;
};

namespace xml {

enum class CapsFlag : uint32_t { kFalse = 0, kTrue = 1, kNotGiven = 2 };
inline constexpr const char* kCapsFlagTexts[] = {"false", "true"};

class ServiceCaps : public XMLElement {
public:
    int ProcessUnMarshall(const char* name, const char* value, XMLElement* child) override;

    CapsFlag mAudio = CapsFlag::kNotGiven;
    CapsFlag mVideo = CapsFlag::kNotGiven;
    std::unique_ptr<xr_ns_caps_duplextype> mDuplex;

protected:
    using XMLElement::XMLElement;
};

}  // namespace xml

class xr_ns_caps_servcaps final : public xml::ServiceCaps {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_caps_servcaps", "servcaps"};
    xr_ns_caps_servcaps();
};

class xr_ns_caps_servcapstype final : public xml::ServiceCaps {
public:
    static constexpr xml::ClassTexts kTexts{"xr_ns_caps_servcapstype", "servcapstype"};
    xr_ns_caps_servcapstype();
};
