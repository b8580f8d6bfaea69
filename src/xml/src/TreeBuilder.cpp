/*
 * Builds a tree of elements while a decoder runs through a document. The builder registers itself
 * as the decoder's schema, puts each opened element on a stack and offers children and attributes
 * to the element they belong to. Elements that no parent adopted are kept as strays, so that
 * pointers on the stack stay valid while they are open. After a successful run the root is handed
 * to the caller.
 */
#include "xml/inc/TreeBuilder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "xml/inc/DocumentArena.h"

namespace xml {

XMLElement* TreeBuilder::read(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    // The decoder takes its length as an int, so the measuring stops at the largest int.
    return readWhole(text, strnlen(text, std::numeric_limits<int>::max()));
}

XMLElement* TreeBuilder::read(std::string_view text) {
    if (text.data() == nullptr) {
        return nullptr;
    }
    // The text ends at the first NUL even inside the view: seven bytes "abc", NUL, "def" are read
    // as "abc". strnlen keeps within the size of the view, which need not be terminated.
    return readWhole(text.data(), strnlen(text.data(), std::min<size_t>(text.size(), std::numeric_limits<int>::max())));
}

XMLElement* TreeBuilder::readWhole(const char* text, size_t size) {
    XmlDecoder decoder;
    decoder.m_pSchema = this;
    const auto length = static_cast<int>(size);
    size_t dropped = 0;
    int result = XR_XML_ERROR;
    {
        // mPassedOver points at this local, so it is set back to nullptr before the block ends,
        // and the count is copied out for the message below.
        LineBudget budget(kPassedOverLines);
        mPassedOver = &budget;
        // In an arena, the texts of the tree point into a copy of the document that lives as long as the tree.
        DocumentArena* arena = DocumentArena::current();
        char* copy = arena != nullptr ? arena->copy(text, length) : nullptr;
        // Without an arena, or when the copy cannot be made, the caller's text is decoded where it
        // is and is not changed in place.
        result = copy != nullptr ? decoder.decodeWholeInPlace(copy, length) : decoder.Decode(text, length);
        mPassedOver = nullptr;
        dropped = budget.passedOver();
    }
    if (dropped != 0) {
        IMS_LOG(kDetail, "<XML Module>: %zu more lines on unknown or refused elements were passed over", dropped);
    }
    // After a failed run the root is not released, so whatever was built stays with the builder.
    return result == XR_XML_SUCCESS ? GetSessionData() : nullptr;
}

int TreeBuilder::Validate() {
    return kHandled;
}

int TreeBuilder::ProcessState(const char*) {
    passOver(false);
    mOpenedByStartTag = nullptr;
    return kHandled;
}

// The first call gives the root away, and the caller has to delete it. A later call finds
// mOwnedRoot empty and returns the same pointer without any ownership.
XMLElement* TreeBuilder::GetSessionData() {
    if (mOverflowed) {
        return nullptr;
    }
    return mOwnedRoot != nullptr ? mOwnedRoot.release() : mRoot;
}

void TreeBuilder::SetSchemaListener(void*) {}

// Relies on keepStray having noted where the refused part begins. With mFirstRefused 2 and five
// strays, the last three go and the first two stay.
void TreeBuilder::releaseRefused() {
    mRefusedClosed = false;
    // Nothing points into the refused element any more, so it goes now with all it held, rather than with the builder.
    mStrays.erase(mStrays.begin() + static_cast<ptrdiff_t>(mFirstRefused), mStrays.end());
}

void TreeBuilder::openRoot(std::unique_ptr<XMLElement> root) {
    // An earlier root may still be pointed at from the stack, so it is kept as a stray instead of
    // being destroyed.
    if (mOwnedRoot != nullptr) {
        mStrays.push_back(std::move(mOwnedRoot));
    }
    mOwnedRoot = std::move(root);
    mRoot = mOwnedRoot.get();
    push(mRoot);
}

bool TreeBuilder::openChild(XMLElement& parent, const char* name, const char* value,
                            std::unique_ptr<XMLElement> child) {
    // The parent sees the child before it is opened. On a refusal `child` still owns the element
    // and destroys it on return.
    if (parent.ProcessUnMarshall(name, value, child.get()) != XMLElement::kAccepted) {
        return false;
    }
    // The push has to come first, because keepStray recognises a refused element by its being on
    // top of the stack.
    push(child.get());
    keepUnlessAdopted(child.release());
    return true;
}

void TreeBuilder::keepStray(XMLElement* element) {
    // Only the outermost refused element sets the marks. With four elements on the stack and two
    // strays, the depth becomes 4 and the first refused index 2. Strays from deeper levels are
    // appended behind it, so one erase from that index removes them all.
    if (mRefusedDepth == 0 && !mStack.empty() && mStack.top() == element) {
        mRefusedDepth = mStack.size();
        mFirstRefused = mStrays.size();
    }
    mStrays.emplace_back(element);
}

bool TreeBuilder::isKnown(std::span<const KnownAttribute> known, const char* element, std::string_view attribute) {
    // `element` is no string_view: measuring a huge name once per attribute would take quadratic time.
    return std::any_of(known.begin(), known.end(), [&](const KnownAttribute& pair) {
        return attribute == pair.attribute && std::strcmp(element, pair.element) == 0;
    });
}

int TreeBuilder::offerAttribute(std::span<const KnownAttribute> known, const char* element, const char* attribute,
                                const char* value) {
    if (element == nullptr || attribute == nullptr) {
        return kBadArgument;
    }
    XMLElement* open = attributeOwner();
    if (open == nullptr) {
        return kHandled;
    }
    if (!isKnown(known, element, attribute)) {
        // An unknown attribute travels as a pair, so that the element can keep its name as well.
        // Whether the pair is deleted depends on its adoption, not on the result of the hook. A
        // known attribute needs no pair, and with a NULL value it is not reported at all.
        auto* pair = new xr_AttributeValuePair(attribute, value);
        open->ProcessUnMarshallAttribute(attribute, value, pair);
        if (!pair->isAdopted()) {
            delete pair;
        }
    } else if (value != nullptr) {
        open->ProcessUnMarshallAttribute(attribute, value, nullptr);
    }
    return kHandled;
}

}  // namespace xml
