// The object model that the element classes of every schema derive from.
//
// An element owns its texts, its children and its attribute pairs, so deleting a root releases the whole tree. A tree
// belongs to the one thread that uses it. Elements, attributes and texts come from the thread's open
// `xml::DocumentArena`, if there is one (DocumentArena.h), and from the heap otherwise.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>

namespace xml {

// What a class answers to `ClassName`, `TagName` and `ClassType`. Each class has one, named `kTexts`.
struct ClassTexts {
    const char* className;
    const char* tagName;
    const char* classType = "XMLElement";
};

struct TextDeleter {
    void operator()(char* text) const;
};

// A text field of an element.
using Text = std::unique_ptr<char, TextDeleter>;

// A copy for a text field; NULL stays NULL. A text that lies in the open arena already, as a document's texts do, is
// taken as it is.
Text copyText(const char* text);

}  // namespace xml

class XMLObject {
public:
    XMLObject(const XMLObject&) = delete;
    XMLObject& operator=(const XMLObject&) = delete;

    virtual ~XMLObject() = default;

    // From the thread's open arena, if any.
    static void* operator new(size_t size);
    static void operator delete(void* object, size_t size);

    virtual const char* ClassName() const;
    virtual const char* ClassType() const;
    virtual const char* TagName() const;
    virtual int Valiadate();

    // True once an element owns this object. An element answers kAccepted both for what it keeps and for what it
    // ignores, so whoever offered the object asks here whether it is still theirs to release.
    bool isAdopted() const { return mAdopted; }
    void markAdopted() { mAdopted = true; }

protected:
    explicit XMLObject(const xml::ClassTexts& texts) : mTexts(texts) {}

private:
    const xml::ClassTexts& mTexts;
    bool mAdopted = false;
};

class XMLAttribute : public XMLObject {
protected:
    using XMLObject::XMLObject;
};

class XMLElement : public XMLObject {
public:
    static constexpr int kRefused = 0;
    static constexpr int kAccepted = 1;  // taken, or knowingly ignored

    // Offers a child object under its tag, or the text of a leaf under "/" and its tag. Texts are copied.
    virtual int ProcessUnMarshall(const char* name, const char* value, XMLElement* child);
    // Offers an attribute: one of the schema's as a bare text, any other with an object to keep.
    virtual int ProcessUnMarshallAttribute(const char* name, const char* value, XMLAttribute* attribute);

protected:
    using XMLObject::XMLObject;
};

// An attribute that its element does not know.
class xr_AttributeValuePair final : public XMLAttribute {
public:
    static constexpr xml::ClassTexts kTexts{"xr_AttributeValuePair", "AttributeValuePair", "XMLAttribute"};
    explicit xr_AttributeValuePair(const char* name = nullptr, const char* value = nullptr);

    xml::Text mName;
    xml::Text mValue;
};

// An element that is only its text.
class xr_string final : public XMLElement {
public:
    static constexpr xml::ClassTexts kTexts{"xr_string", "string_class"};
    explicit xr_string(const char* value = nullptr);

    xml::Text mValue;
};

namespace xml {

// Ends the tree of a document. A tree that lies in an open arena goes with that arena when logging is off: its
// destructors would only hand its blocks back to the arena and write lines that nobody reads. With logging on, and for
// a tree on the heap, they run.
struct TreeDisposal {
    void operator()(XMLObject* root) const;
};

// A tree read while the arena that holds it is open, which must close after it.
template <typename T>
using ArenaTree = std::unique_ptr<T, TreeDisposal>;

// Whether `object`, which may be NULL, is of the class T.
template <typename T>
bool isA(const XMLObject* object) {
    if (object == nullptr) {
        return false;
    }
    const char* name = object->ClassName();
    return name == T::kTexts.className || std::strcmp(name, T::kTexts.className) == 0;
}

// `object` as a T, or NULL when it is something else.
template <typename T>
const T* as(const XMLObject* object) {
    return isA<T>(object) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace xml
