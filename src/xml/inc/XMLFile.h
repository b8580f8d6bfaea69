#pragma once

#include <cstdint>

#include "imsframework/Malloced.h"
#include "xml/inc/xrHoxIODevice.h"

enum class eXMLFileAccessMode : uint32_t { kRead = 0, kWrite = 1, kReadWrite = 2 };

// A file that is read or written as one text. Read and Write open it afresh, and it stays open until CloseFile or
// destruction. For one thread.
class XMLFile {
public:
    XMLFile(const char* path, eXMLFileAccessMode mode);
    ~XMLFile();

    // 1, or 0 on failure.
    int OpenFile();
    // The whole file, valid until the next Read, CloseFile or destruction; NULL on failure and for an empty file.
    const char* Read();
    // Writes from the start of the file, which only kWrite truncates. 1, or 0 on failure and for an empty text.
    int Write(const char* text);
    // Returns 1.
    int CloseFile();

private:
    const char* readOpenFile();

    const Malloced<char> m_pFileName;
    Malloced<char> m_pFileData;
    const eXMLFileAccessMode m_eMode;
    IOConnProfile m_Profile;
};
