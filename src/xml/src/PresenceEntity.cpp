#include "xml/inc/PresenceEntity.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "xml/inc/DocumentArena.h"
#include "xml/inc/XMLStack.h"
#include "xml/inc/XmlDecoder.h"

namespace xml {

namespace {

// Takes the events of one document: the root's name and entity, and how deep its elements nest.
class EntityHandler final : public XmlDecoderSchema {
public:
    int Validate() override { return 0; }

    int ProcessAttribute(const char* /*element*/, const char* attribute, const char* value) override {
        if (mInRootStartTag && value != nullptr && std::strcmp(attribute, "entity") == 0) {
            mEntity = value;
        }
        return 0;
    }

    int ProcessElement(const char* name, const char* /*value*/) override {
        if (*name == '/') {
            --mDepth;
            return 0;
        }
        if (!mHasRoot) {
            mHasRoot = true;
            mInRootStartTag = true;
            // The reader drops a prefix up to the first colon.
            const char* colon = std::strchr(name, ':');
            mRootIsPresence = std::strcmp(colon != nullptr ? colon + 1 : name, "presence") == 0;
        }
        mDeepest = std::max(mDeepest, ++mDepth);
        return 0;
    }

    int ProcessState(const char* /*element*/) override {
        mInRootStartTag = false;
        return 0;
    }

    XMLElement* GetSessionData() override { return nullptr; }
    void SetSchemaListener(void* /*listener*/) override {}

    // Every open element takes at most one place on the reader's stack.
    bool isSure() const { return mRootIsPresence && mDeepest <= XmlCodeGenStack::kCapacity; }
    std::string& entity() { return mEntity; }

private:
    bool mHasRoot = false;
    bool mRootIsPresence = false;
    bool mInRootStartTag = false;
    int32_t mDepth = 0;
    int32_t mDeepest = 0;
    std::string mEntity;
};

}  // namespace

PresenceEntity readPresenceEntity(std::string_view document) {
    const size_t length = strnlen(document.data(), std::min<size_t>(document.size(), std::numeric_limits<int>::max()));
    // The decoder cuts the text that it reads; an arena's copy costs no heap block of its own.
    DocumentArena arena;
    char* const copy = arena.copy(document.data(), length);
    if (copy == nullptr) {
        return {};
    }
    EntityHandler handler;
    XmlDecoder decoder;
    decoder.m_pSchema = &handler;
    const int result = decoder.decodeWholeInPlace(copy, static_cast<int>(length));
    // The reader's handler never stops the decoding, so the decoder refuses what it would refuse under the reader.
    if (result != XR_XML_SUCCESS) {
        return {.outcome = PresenceEntity::Outcome::kRefused, .entity = {}};
    }
    if (!handler.isSure()) {
        return {};
    }
    return {.outcome = PresenceEntity::Outcome::kRead, .entity = std::move(handler.entity())};
}

}  // namespace xml
