/*
 * Writes an xr_list tree as an XML document into mListXml, going from the list to its names and
 * resources, and from each resource to its names and instances. All methods write to one shared
 * generator, so the order of the calls is the order in the document. A missing mandatory value
 * returns kFailed, which passes up through each caller to run, where the unfinished text is
 * dropped.
 */
#include "xml/inc/ListMarshaller.h"

#include "imsframework/ImsLog.h"
#include "xml/src/ElementFields.h"

using Row = e_XmlStrRef;

char* ListMarshaller::Marshall(XMLElement* root) {
    static constexpr LogTexts kTexts{
        .started = "<XML Module>: ListMarshaller :: Marshall",
        .droppingPrevious = "<XML Module>: ListMarshaller :: Marshall: Deleting mListXml",
        .finished = "<XML Module>: ListMarshaller XML %s",
        .failed = "<XML Module>: ListMarshaller XML Failed!",
    };
    const auto* list = xml::as<xr_list>(root);
    if (list == nullptr) {
        // run is not entered here, so mListXml keeps the text of an earlier call.
        return nullptr;
    }
    return run(kTexts, mListXml, [&] { return AddListElementToXml(*list) == kWritten; });
}

int ListMarshaller::AddListElementToXml(const xr_list& list) {
    IMS_LOG(kDetail, "<XML Module>: AddListElementToXml");
    start(Row::kList, Tag::kStaysOpen);
    defaultNamespace(Row::kRlmiNamespace);
    attributeIfSet(Row::kCid, list.mCid.get());
    if (list.mUri == nullptr) {
        IMS_LOG(kError, "<XML Module>: AddListElementToXml Uri mandatory attribute");
        // The start tag may stay unfinished, since run discards everything written by a failed
        // callback.
        return kFailed;
    }
    attribute(Row::kUri, list.mUri.get(), Tag::kStaysOpen);
    attribute(Row::kVersion, std::to_string(list.mVersion).c_str(), Tag::kStaysOpen);
    // Any value but 1 is written as false. This attribute ends the start tag, so it has to be the
    // last one.
    attribute(Row::kFullState, text(list.mFullState == 1 ? Row::kTrue : Row::kFalse), Tag::kCloses);
    for (const xr_name* name : list.mNames) {
        AddNameElementToXml(*name);
    }
    for (const xr_resource* resource : list.mResources) {
        if (AddResourceElementToXml(*resource) != kWritten) {
            IMS_LOG(kDetail, "<XML Module>: AddResourceElementToXml XML Failed!");
            return kFailed;
        }
    }
    end(Row::kList);
    return kWritten;
}

int ListMarshaller::AddNameElementToXml(const xr_name& name) {
    IMS_LOG(kDetail, "<XML Module>: AddNameElementToXml");
    // A name without a value still gives an empty element, so this method cannot fail and its
    // callers ignore the result.
    leaf(Row::kName, name.mValue.get());
    return kWritten;
}

int ListMarshaller::AddResourceElementToXml(const xr_resource& resource) {
    IMS_LOG(kDetail, "<XML Module>: AddResourceElementToXml");
    startWithPairs(Row::kResource, resource.mAttributes);
    if (resource.mUri == nullptr) {
        IMS_LOG(kError, "<XML Module>: AddResourceElementToXml Uri mandatory attribute");
        return kFailed;
    }
    // The stored pairs are already written by now; the uri comes last because it ends the tag
    // before the children.
    attribute(Row::kUri, resource.mUri.get(), Tag::kCloses);
    for (const xr_name* name : resource.mNames) {
        AddNameElementToXml(*name);
    }
    for (const xr_instance* instance : resource.mInstances) {
        if (AddInstanceElementToXml(*instance) != kWritten) {
            IMS_LOG(kDetail, "<XML Module>: AddInstanceElementToXml XML Failed!");
            return kFailed;
        }
    }
    end(Row::kResource);
    return kWritten;
}

int ListMarshaller::AddInstanceElementToXml(const xr_instance& instance) {
    IMS_LOG(kDetail, "<XML Module>: AddInstanceElementToXml");
    startWithPairs(Row::kInstance, instance.mAttributes);
    attributeIfSet(Row::kReason, instance.mReason.get());
    attributeIfSet(Row::kCid, instance.mCid.get());
    if (instance.mId == nullptr) {
        IMS_LOG(kError, "<XML Module>: AddInstanceElementToXml Id mandatory attribute");
        return kFailed;
    }
    attribute(Row::kId, instance.mId.get(), Tag::kStaysOpen);
    // NULL stands for a state outside the table, such as one that was not given.
    const char* state = xml::choiceText(instance.mState, xml::kInstanceStateTexts);
    if (state == nullptr) {
        IMS_LOG(kError, "<XML Module>: AddInstanceElementToXml state mandatory attribute");
        return kFailed;
    }
    attribute(Row::kState, state, Tag::kCloses);
    end(Row::kInstance);
    return kWritten;
}

// Leaves the start tag open, so the caller has to write a further attribute with kCloses before
// any child.
void ListMarshaller::startWithPairs(Row element, const xml::OwnedList<xr_AttributeValuePair>& pairs) {
    start(element, Tag::kStaysOpen);
    for (const xr_AttributeValuePair* pair : pairs) {
        attribute(pair->mName.get(), pair->mValue.get(), Tag::kStaysOpen);
    }
}

void ListMarshaller::attributeIfSet(Row name, const char* value) {
    if (value != nullptr) {
        attribute(name, value, Tag::kStaysOpen);
    }
}
