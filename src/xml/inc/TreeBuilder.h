#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "imsframework/ImsLog.h"
#include "xml/inc/XMLElement.h"
#include "xml/inc/XMLStack.h"
#include "xml/inc/XmlDecoder.h"

namespace xml {

// What the parse handlers of all schemas share: the stack of open elements, and the ownership of every element that
// has no parent. A builder serves one document on one thread.
class TreeBuilder : public XmlDecoderSchema {
public:
    // Of the lines about elements that a document's reader passes over (unknown ones and those that their parent
    // refuses), this many are written; one more line says how many were not.
    static constexpr size_t kPassedOverLines = LineBudget::kPassedOverLines;

    // Decodes the whole of `text` into this builder and hands out the root; NULL on any failure.
    XMLElement* read(const char* text);
    // The same for the document that `text` holds up to its first NUL, if it holds one.
    XMLElement* read(std::string_view text);

    int Validate() override;
    // Ends the attributes, and the passage, of a start tag.
    int ProcessState(const char* element) override;
    // Passes the root to the caller; a root never handed out goes with the builder. NULL when the stack overflowed,
    // because content has then landed in the wrong elements.
    XMLElement* GetSessionData() override;
    void SetSchemaListener(void* listener) override;

protected:
    static constexpr int kHandled = 0;
    static constexpr int kBadArgument = -1;

    struct KnownAttribute {
        const char* element;
        std::string_view attribute;
    };

    XMLElement* top() const { return static_cast<XMLElement*>(mStack.top()); }
    // The element that the current start tag opened, which takes its attributes; null when the reader does not keep
    // that element, so that its attributes go with it.
    XMLElement* attributeOwner() const {
        return mOpenedByStartTag != nullptr && top() == mOpenedByStartTag ? top() : nullptr;
    }

    // Marks the lines from now on as being about an element that is passed over, until `ProcessState` or the end of
    // the handler's call for an end tag. Only inside `read`.
    void passOver(bool passing) {
        if (mPassedOver != nullptr) {
            mPassedOver->passOver(passing);
        }
    }
    // Whether the builder is inside `read`, where its own decoder, which ends at the first error, has matched every end
    // tag with its start tag.
    bool readsOwnDocument() const { return mPassedOver != nullptr; }
    // Passes over what an element that the reader does not know holds, at any depth, text, attributes and known
    // elements included. Call it first for every tag, saying whether the reader knows the element that the tag names.
    // True for a tag inside such an element, which is then handled; the element's own tags are the reader's.
    bool passesOver(const char* name, bool known) {
        // The decoder has matched every end tag with its start tag, so a count finds the end of the unknown element.
        const bool isEnd = *name == '/';
        if (mUnknownDepth == 0) {
            if (!known && !isEnd) {
                mUnknownDepth = 1;
            }
            return false;
        }
        isEnd ? --mUnknownDepth : ++mUnknownDepth;
        return mUnknownDepth != 0;
    }

    // Inline: the readers push and pop for every element they open.
    void push(XMLElement* element) {
        mOpenedByStartTag = element;
        if (!mStack.push(element)) {
            mOverflowed = true;
        }
    }
    void pop() {
        mStack.pop();
        if (mStack.size() < mRefusedDepth) {
            mRefusedDepth = 0;
            mRefusedClosed = true;
        }
    }
    // Whether the element on top is one that its parent did not take, or lies inside one.
    bool insideRefused() const { return mRefusedDepth != 0; }
    // Releases such an element once it has closed. Call it when nothing of the handler's still points into it.
    void releaseClosedRefused() {
        if (mRefusedClosed) {
            releaseRefused();
        }
    }

    // A root inside a root takes the outer one's place.
    void openRoot(std::unique_ptr<XMLElement> root);

    // Offers `parent` a new T and opens it. False when the parent refused it.
    template <typename T>
    bool openChild(XMLElement& parent, const char* name, const char* value) {
        return openChild(parent, name, value, std::make_unique<T>());
    }

    // Closes `open`, the element on top, if it is a T.
    template <typename T>
    bool close(const XMLElement& open) {
        if (!isA<T>(&open)) {
            return false;
        }
        pop();
        return true;
    }

    // The same for an element that takes its own text.
    template <typename T>
    bool closeWithText(XMLElement& open, const char* name, const char* text) {
        if (!close<T>(open)) {
            return false;
        }
        open.ProcessUnMarshall(name, text, nullptr);
        return true;
    }

    // Takes over an open element that was just offered to a parent, unless the parent kept it. An element that its
    // parent did not take is passed over with all that it holds, and released when it closes.
    // Inline: nearly every element is adopted.
    void keepUnlessAdopted(XMLElement* element) {
        if (!element->isAdopted()) {
            keepStray(element);
        }
    }

    static bool isKnown(std::span<const KnownAttribute> known, const char* element, std::string_view attribute);
    // Offers the element on top a known attribute as a text and any other as a pair.
    int offerAttribute(std::span<const KnownAttribute> known, const char* element, const char* attribute,
                       const char* value);

private:
    // `read` of the `size` bytes at `text`, which hold no NUL.
    XMLElement* readWhole(const char* text, size_t size);
    bool openChild(XMLElement& parent, const char* name, const char* value, std::unique_ptr<XMLElement> child);
    void releaseRefused();
    void keepStray(XMLElement* element);

    LineBudget* mPassedOver = nullptr;  // while `read` runs
    size_t mUnknownDepth = 0;           // of the open elements, counting from the outermost unknown one
    XmlCodeGenStack mStack;
    int32_t mRefusedDepth = 0;    // the stack's size with the outermost refused element open; 0 outside one
    size_t mFirstRefused = 0;     // in mStrays, that element
    bool mRefusedClosed = false;  // it has closed and is still held
    bool mOverflowed = false;
    XMLElement* mOpenedByStartTag = nullptr;  // the last element pushed, until its start tag ends
    XMLElement* mRoot = nullptr;
    std::unique_ptr<XMLElement> mOwnedRoot;  // mRoot until it is handed out
    // Elements that nothing else owns. They may still be on the stack, so they live as long as the builder.
    std::vector<std::unique_ptr<XMLElement>> mStrays;
};

}  // namespace xml
