/*
 * Writes an xr_presence tree as a PIDF document into mPresenceXml, with a method for each kind of
 * element that calls those of its children. They share one generator, so the order of the calls is
 * the order in the document, and a prefix set on it holds until it is cleared. Only a missing
 * entity or tuple id makes the writing fail: kFailed then passes up to run, which drops the text.
 * Optional children that are NULL are left out.
 */
#include "xml/inc/PresenceMarshaller.h"

#include <utility>

#include "imsframework/ImsLog.h"
#include "xml/src/ElementFields.h"

using Row = e_XmlStrRef;

char* PresenceMarshaller::Marshall(XMLElement* root) {
    static constexpr LogTexts kTexts{
        .started = "<XML Module>: PresenceMarshaller :: Marshall",
        .droppingPrevious = "<XML Module>: PresenceMarshaller :: Marshall: Deleting mPresenceXml",
        .finished = "<XML Module>: PresenceMarshaller XML %s",
        .failed = "<XML Module>: PresenceMarshaller XML Failed!",
    };
    const auto* presence = xml::as<xr_presence>(root);
    if (presence == nullptr) {
        // An earlier document stays in mPresenceXml, as run is not entered.
        return nullptr;
    }
    return run(kTexts, mPresenceXml, [&] { return AddPresenceElementToXml(*presence) == kWritten; });
}

int PresenceMarshaller::AddPresenceElementToXml(const xr_presence& presence) {
    IMS_LOG(kDetail, "<XML Module>: AddPresenceElementToXml");
    start(Row::kPresence, Tag::kStaysOpen);
    defaultNamespace(Row::kPidfNamespace);
    // Both prefixes are declared on the root because the methods for the service description and
    // the capabilities only use them and declare nothing themselves.
    prefixedNamespace(Row::kOmaPrefix, Row::kOmaNamespace, Tag::kStaysOpen);
    prefixedNamespace(Row::kCapsPrefix, Row::kCapsNamespace, Tag::kStaysOpen);
    if (presence.mEntity == nullptr) {
        IMS_LOG(kDetail, "PresenceMarshaller :: AddPresenceElementToXml: Entity is mandatory attribute");
        return kFailed;
    }
    // Has to follow the namespace declarations, since it ends the start tag.
    attribute(Row::kEntity, presence.mEntity.get(), Tag::kCloses);
    for (const xr_tuple* tuple : presence.mTuples) {
        if (AddTupleElementToXml(*tuple) != kWritten) {
            IMS_LOG(kDetail, "<XML Module>: PresenceMarshaller XML Failed at AddTupleElementToXml!");
            // One tuple without an id gives up the whole document, not just that tuple.
            return kFailed;
        }
    }
    for (const xr_note* note : presence.mNotes) {
        AddNoteElementToXml(*note);
    }
    end(Row::kPresence);
    return kWritten;
}

int PresenceMarshaller::AddTupleElementToXml(const xr_tuple& tuple) {
    IMS_LOG(kDetail, "<XML Module>: AddTupleElementToXml");
    start(Row::kTuple, Tag::kStaysOpen);
    if (tuple.mId == nullptr) {
        return kFailed;
    }
    attribute(Row::kId, tuple.mId.get(), Tag::kCloses);
    if (tuple.mStatus != nullptr) {
        AddStatusElementToXml(*tuple.mStatus);
    }
    // The class of the extension picks the method; an extension of any other class is not written.
    for (const XMLElement* extension : tuple.mExtensions) {
        if (const auto* service = xml::as<xr_ns_oma_pres_service_description>(extension)) {
            AddServiceDescriptionElementToXml(*service);
        } else if (const auto* caps = xml::as<xr_ns_caps_servcaps>(extension)) {
            AddServcapsElementToXml(*caps);
        }
    }
    // RFC 3863's schema wants the contact, then the notes, then the timestamp.
    if (tuple.mContact != nullptr) {
        AddContactElementToXml(*tuple.mContact);
    }
    for (const xr_note* note : tuple.mNotes) {
        AddNoteElementToXml(*note);
    }
    if (tuple.mTimestamp != nullptr) {
        start(Row::kTimestamp, Tag::kStaysOpen);
        // Ends the start tag that was kept open above, then adds the text.
        mGenerator.xrXmlSetData(tuple.mTimestamp.get());
        end(Row::kTimestamp);
    }
    end(Row::kTuple);
    return kWritten;
}

int PresenceMarshaller::AddStatusElementToXml(const PresenceNameSpace::xr_status& status) {
    IMS_LOG(kDetail, "<XML Module>: AddStatusElementToXml");
    start(Row::kStatus, Tag::kCloses);
    // A status outside the table gives NULL, so the status element is then written without a basic
    // element.
    leafIfSet(Row::kBasic, xml::choiceText(status.mBasic, xml::kBasicStatusTexts));
    end(Row::kStatus);
    return kWritten;
}

int PresenceMarshaller::AddServiceDescriptionElementToXml(const xr_ns_oma_pres_service_description& service) {
    IMS_LOG(kDetail, "<XML Module>: AddServiceDescriptionElementToXml");
    // Set before the start tag and cleared after the end tag, so that both carry the prefix and
    // the contact or note that follows does not.
    mGenerator.xrSetXmlNamespace(text(Row::kOmaPrefix));
    start(Row::kServiceDescription, Tag::kCloses);
    leafIfSet(Row::kServiceId, service.mServiceId.get());
    leafIfSet(Row::kVersion, service.mVersion.get());
    leafIfSet(Row::kDescription, service.mDescription.get());
    end(Row::kServiceDescription);
    mGenerator.xrSetXmlNamespace(nullptr);
    return kWritten;
}

int PresenceMarshaller::AddServcapsElementToXml(const xr_ns_caps_servcaps& caps) {
    IMS_LOG(kDetail, "<XML Module>: AddServcapsElementToXml");
    mGenerator.xrSetXmlNamespace(text(Row::kCapsPrefix));
    start(Row::kServcaps, Tag::kCloses);
    leafIfSet(Row::kAudio, xml::choiceText(caps.mAudio, xml::kCapsFlagTexts));
    if (caps.mDuplex != nullptr) {
        AddDuplexElementToXml(*caps.mDuplex);
    }
    leafIfSet(Row::kVideo, xml::choiceText(caps.mVideo, xml::kCapsFlagTexts));
    end(Row::kServcaps);
    mGenerator.xrSetXmlNamespace(nullptr);
    return kWritten;
}

// Sets no prefix itself: it runs while AddServcapsElementToXml has the capability prefix set, so
// every tag down to the single modes carries it.
int PresenceMarshaller::AddDuplexElementToXml(const xr_ns_caps_duplextype& duplex) {
    IMS_LOG(kDetail, "<XML Module>: AddDuplexElementToXml");
    const std::pair<Row, const xr_ns_caps_duplextypes*> sets[] = {
        {Row::kSupported, duplex.mSupported.get()},
        {Row::kNotSupported, duplex.mNotSupported.get()},
    };
    start(Row::kDuplex, Tag::kCloses);
    for (const auto& [element, modes] : sets) {
        // A set that exists but holds no modes still gets its start and end tags; only a NULL set
        // is skipped.
        if (modes != nullptr) {
            start(element, Tag::kCloses);
            AddDuplexTypesElementToXml(*modes);
            end(element);
        }
    }
    end(Row::kDuplex);
    return kWritten;
}

int PresenceMarshaller::AddDuplexTypesElementToXml(const xr_ns_caps_duplextypes& modes) {
    IMS_LOG(kDetail, "<XML Module>: AddDuplexTypesElementToXml");
    const std::pair<Row, const xr_string*> entries[] = {
        {Row::kFull, modes.mFull.get()},
        {Row::kHalf, modes.mHalf.get()},
        {Row::kReceiveOnly, modes.mReceiveOnly.get()},
        {Row::kSendOnly, modes.mSendOnly.get()},
    };
    for (const auto& [element, entry] : entries) {
        if (entry != nullptr) {
            // The entry alone decides that the element appears; without a text it is written
            // empty.
            leaf(element, entry->mValue.get());
        }
    }
    return kWritten;
}

int PresenceMarshaller::AddContactElementToXml(const xr_contact& contact) {
    IMS_LOG(kDetail, "<XML Module>: AddContactElementToXml");
    if (contact.mPriority == nullptr) {
        leaf(Row::kContact, contact.mValue.get());
        return kWritten;
    }
    start(Row::kContact, Tag::kStaysOpen);
    // The tag stays open even after its last attribute, because a tag that an attribute has ended
    // must be followed by a tag and not by text. The text below ends it instead.
    attribute(Row::kPriority, contact.mPriority.get(), Tag::kStaysOpen);
    // An empty text, since NULL would be written as a blank.
    mGenerator.xrXmlSetData(contact.mValue != nullptr ? contact.mValue.get() : "");
    end(Row::kContact);
    return kWritten;
}

int PresenceMarshaller::AddNoteElementToXml(const xr_note& note) {
    IMS_LOG(kDetail, "<XML Module>: AddNoteElementToXml");
    leaf(Row::kNote, note.mText.get());
    return kWritten;
}

// Differs from leaf for NULL only: leaf would write an empty element, this writes nothing. An
// empty string still gives an element.
void PresenceMarshaller::leafIfSet(Row element, const char* content) {
    if (content != nullptr) {
        leaf(element, content);
    }
}
