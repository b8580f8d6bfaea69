#pragma once

#include <functional>
#include <string>

#include "xml/inc/XMLContext.h"
#include "xml/inc/XMLStrings.h"
#include "xml/inc/xrXMLDocGenerator.h"

namespace xml {

// What the writers of all schemas share: the generator, and one run over a document. A writer is for one thread;
// different writers may live on different threads.
class DocumentWriter : public XMLMarshaller {
public:
    ~DocumentWriter() override;

    using XMLMarshaller::Marshall;
    void Marshall(XMLObject* root, XMLFile* file) override;

protected:
    static constexpr int kFailed = 0;
    static constexpr int kWritten = 1;

    struct LogTexts {
        const char* started;
        const char* droppingPrevious;
        const char* finished;  // takes the document
        const char* failed;
    };

    // Whether more attributes follow.
    enum class Tag { kStaysOpen, kCloses };

    DocumentWriter();

    // Replaces `result` with the declaration and what `writeRoot` writes, and returns it. NULL when `writeRoot` says
    // false or the document does not fit.
    char* run(const LogTexts& texts, std::string& result, const std::function<bool()>& writeRoot);

    static const char* text(e_XmlStrRef row) { return xr_xml_common_array_definition::getStringName(row); }

    void start(e_XmlStrRef element, Tag tag);
    void attribute(const char* name, const char* value, Tag tag);
    void attribute(e_XmlStrRef name, const char* value, Tag tag) { attribute(text(name), value, tag); }
    void defaultNamespace(e_XmlStrRef nameSpace);
    void prefixedNamespace(e_XmlStrRef prefix, e_XmlStrRef nameSpace, Tag tag);
    void end(e_XmlStrRef element);
    // A whole element without attributes; NULL makes an empty one.
    void leaf(e_XmlStrRef element, const char* content);

    XrXMLDocGenerator mGenerator;
    // Never followed: any writer's destructor deletes the token.
    const xr_xml_common_array_definition* const m_pXmlStrRef;
};

}  // namespace xml
