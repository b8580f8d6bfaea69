/*
 * Frames the writing of one XML document: run prepares the generator, lets a callback write the
 * root element and keeps the finished text in a string. The other methods are the steps for such a
 * callback, which turn table rows into names and a Tag into the generator's flags. They have an
 * effect only while run is in progress, when the generator has a buffer.
 */
#include "xml/inc/DocumentWriter.h"

#include "imsframework/ImsLog.h"

namespace xml {

DocumentWriter::DocumentWriter() : m_pXmlStrRef(xr_xml_common_array_definition::CreateArrayInstance()) {}

DocumentWriter::~DocumentWriter() {
    xr_xml_common_array_definition::ReleaseArrayInstance();
}

void DocumentWriter::Marshall(XMLObject*, XMLFile*) {}

char* DocumentWriter::run(const LogTexts& texts, std::string& result, const std::function<bool()>& writeRoot) {
    IMS_LOG_TEXT(kDetail, texts.started);
    if (!result.empty()) {
        IMS_LOG_TEXT(kDetail, texts.droppingPrevious);
        result.clear();
    }
    mGenerator.xrInitXmlDoc();
    mGenerator.xrAddHeader(text(e_XmlStrRef::kXmlVersion), text(e_XmlStrRef::kUtf8));
    const bool complete = writeRoot();
    if (mGenerator.wasCut()) {
        IMS_LOG(kError, "<XML Module>: document is longer than %zu characters", XrXMLDocGenerator::kMaxLength);
    } else if (complete) {
        // Copies the text before the generator is closed below. A cut or incomplete document
        // leaves the result empty, which then yields NULL.
        result = mGenerator.xrGetXmlDoc();
    }
    mGenerator.xrDeInitXmlDoc();

    if (result.empty()) {
        IMS_LOG_TEXT(kDetail, texts.failed);
        return nullptr;
    }
    IMS_LOG_TEXT(kDetail, texts.finished, result.c_str());
    // Points into the caller's string, so the next run on that string invalidates it.
    return result.data();
}

void DocumentWriter::start(e_XmlStrRef element, Tag tag) {
    mGenerator.xrStartElement(text(element), tag == Tag::kStaysOpen);
}

void DocumentWriter::attribute(const char* name, const char* value, Tag tag) {
    mGenerator.xrAddNameSpacePrefixToXml(name, value, nullptr, 0, tag == Tag::kCloses);
}

void DocumentWriter::defaultNamespace(e_XmlStrRef nameSpace) {
    attribute(e_XmlStrRef::kXmlns, text(nameSpace), Tag::kStaysOpen);
}

void DocumentWriter::prefixedNamespace(e_XmlStrRef prefix, e_XmlStrRef nameSpace, Tag tag) {
    mGenerator.xrAddNameSpacePrefixToXml(text(e_XmlStrRef::kXmlns), text(nameSpace), text(prefix), 0,
                                         tag == Tag::kCloses);
}

void DocumentWriter::end(e_XmlStrRef element) {
    mGenerator.xrEndXmlElement(text(element));
}

// For NULL the element stays empty, whereas xrXmlSetData would write a blank.
void DocumentWriter::leaf(e_XmlStrRef element, const char* content) {
    start(element, Tag::kCloses);
    if (content != nullptr) {
        mGenerator.xrXmlSetData(content);
    }
    end(element);
}

}  // namespace xml
