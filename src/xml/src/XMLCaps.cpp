#include "xml/inc/XMLCaps.h"

#include "imsframework/ImsLog.h"
#include "xml/src/ElementFields.h"

xr_ns_caps_duplextypes::xr_ns_caps_duplextypes() : XMLElement(kTexts) {}

int xr_ns_caps_duplextypes::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    const std::string_view tag = xml::view(name);
    std::unique_ptr<xr_string>* field = tag == "/full"           ? &mFull
                                        : tag == "/half"         ? &mHalf
                                        : tag == "/receive-only" ? &mReceiveOnly
                                        : tag == "/send-only"    ? &mSendOnly
                                                                 : nullptr;
    if (field == nullptr) {
        return xml::takeExtension(mExtensions, name, value, child);
    }
    if (child != nullptr) {
        return kRefused;
    }
    auto mode = std::make_unique<xr_string>(value);
    if (field == &mFull) {
        IMS_LOG(kDetail, "xr_ns_caps_duplextypes[%x]:ProcessUnMarshall m[%x] in[%x]", logAddress(this),
                logAddress(mFull.get()), logAddress(mode.get()));
        if (mFull != nullptr) {
            IMS_LOG(kDetail, "xr_ns_caps_duplextypes[%x]:ProcessUnMarshall m[%s] in[%s]", logAddress(this),
                    xml::printable(mFull->mValue.get()), xml::printable(value));
        }
    }
    *field = std::move(mode);
    return kAccepted;
}

xr_ns_caps_duplextype::xr_ns_caps_duplextype() : XMLElement(kTexts) {}

int xr_ns_caps_duplextype::ProcessUnMarshall(const char* name, const char*, XMLElement* child) {
    const std::string_view tag = xml::view(name);
    if (tag == "supported") {
        return xml::takeChild(mSupported, child);
    }
    return tag == "notsupported" ? xml::takeChild(mNotSupported, child) : kAccepted;
}

int xml::ServiceCaps::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    const std::string_view tag = view(name);
    if (tag == "/audio") {
        return takeChoice(mAudio, kCapsFlagTexts, Match::kWhole, value, child);
    }
    if (tag == "/video") {
        return takeChoice(mVideo, kCapsFlagTexts, Match::kWhole, value, child);
    }
    return tag == "duplex" ? takeChild(mDuplex, child) : kAccepted;
}

xr_ns_caps_servcaps::xr_ns_caps_servcaps() : ServiceCaps(kTexts) {}
xr_ns_caps_servcapstype::xr_ns_caps_servcapstype() : ServiceCaps(kTexts) {}
