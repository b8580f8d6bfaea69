// The way into the library: a context per schema, which makes and owns that schema's reader, writer and root factory.
// A context and what it made belong to one thread at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "xml/inc/XMLElement.h"

class XMLFile;

// A reader. It holds no state.
class XMLUnMarshaller {
public:
    virtual ~XMLUnMarshaller() = default;
    // The root of a new tree, which the caller deletes; NULL when the text is not a whole document of the schema or
    // nests more of the schema's elements than an XmlCodeGenStack holds.
    virtual XMLElement* UnMarshall(const char* text) = 0;
    virtual XMLElement* UnMarshall(XMLFile* file) = 0;
};

// A writer.
class XMLMarshaller {
public:
    virtual ~XMLMarshaller() = default;
    // The document, which stays the writer's and lives until its next Marshall; NULL when a mandatory value is missing
    // or the document would be longer than 32,767 characters.
    virtual char* Marshall(XMLElement* root) = 0;
    // Does nothing.
    virtual void Marshall(XMLObject* root, XMLFile* file) = 0;
};

// A root factory.
class XMLObjectFactory {
public:
    virtual ~XMLObjectFactory() = default;
    // A new empty root, which the caller deletes.
    virtual XMLElement* CreateRootElement() = 0;
};

class XMLContext {
public:
    virtual ~XMLContext();

    // Each returns a new object that the context owns, and releases the one it made before.
    virtual XMLMarshaller* createMarshaller() = 0;
    virtual XMLUnMarshaller* createUnMarshaller() = 0;
    virtual XMLObjectFactory* createBinderFactory() = 0;
    virtual int SetNamespaceBinder(XMLObject* binder);

protected:
    template <typename T, typename Base>
    static T* renew(std::unique_ptr<Base>& slot) {
        slot = std::make_unique<T>();
        return static_cast<T*>(slot.get());
    }

    std::unique_ptr<XMLMarshaller> mMarshaller;
    std::unique_ptr<XMLUnMarshaller> mUnMarshaller;
    std::unique_ptr<XMLObjectFactory> mBinderFactory;
};

enum class eXMLSchemaID : uint32_t { kResourceLists = 1, kPresence = 15, kRlmi = 17 };

class XMLFactory {
public:
    // A new empty context for the caller to delete; NULL for an unknown schema.
    static XMLContext* newInstance(eXMLSchemaID id);
    static void deleteContext(XMLContext* context);
    static void DeleteElement(XMLElement* element);
};
