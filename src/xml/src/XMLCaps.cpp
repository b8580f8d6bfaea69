/*
 * Reads capability elements: audio and video flags, and the duplex modes that are supported or not
 * supported. Flags and modes are taken from closing tags, which carry the text, while the nested
 * duplex elements arrive as children. The two service capability types share one hook in their
 * ServiceCaps base.
 */
#include "xml/inc/XMLCaps.h"

#include "imsframework/ImsLog.h"
#include "xml/src/ElementFields.h"

xr_ns_caps_duplextypes::xr_ns_caps_duplextypes() : XMLElement(kTexts) {}

int xr_ns_caps_duplextypes::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    // Picks the field by its closing tag, so that the checks and the assignment below serve all
    // four modes. Any other tag leaves nullptr and goes to the extensions.
    std::unique_ptr<xr_string>* field = xml::isTag(name, xml::tag::kFullEnd) ? &mFull
                                        : xml::equals(name, "/half")         ? &mHalf
                                        : xml::equals(name, "/receive-only") ? &mReceiveOnly
                                        : xml::equals(name, "/send-only")    ? &mSendOnly
                                                                             : nullptr;
    if (field == nullptr) {
        return xml::takeExtension(mExtensions, name, value, child);
    }
    // A mode consists of text alone, so a child element under one of these names is refused.
    if (child != nullptr) {
        return kRefused;
    }
    // Built before the old string is replaced, because the messages below show both. A repeated
    // tag replaces the earlier string, and a mode given with NULL text still gets an object, which
    // marks it as present.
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
    if (xml::isTag(name, xml::tag::kSupported)) {
        return xml::takeChild(mSupported, child);
    }
    return xml::equals(name, "notsupported") ? xml::takeChild(mNotSupported, child) : kAccepted;
}

// Audio and video must match a flag text as a whole. Duplex is the one child element, and other
// tags are accepted without being stored.
int xml::ServiceCaps::ProcessUnMarshall(const char* name, const char* value, XMLElement* child) {
    if (xml::isTag(name, xml::tag::kAudioEnd)) {
        return takeChoice(mAudio, kCapsFlagTexts, Match::kWhole, value, child);
    }
    if (xml::isTag(name, xml::tag::kVideoEnd)) {
        return takeChoice(mVideo, kCapsFlagTexts, Match::kWhole, value, child);
    }
    return xml::isTag(name, xml::tag::kDuplex) ? takeChild(mDuplex, child) : kAccepted;
}

xr_ns_caps_servcaps::xr_ns_caps_servcaps() : ServiceCaps(kTexts) {}
xr_ns_caps_servcapstype::xr_ns_caps_servcapstype() : ServiceCaps(kTexts) {}
