#pragma once

// Small text functions. They keep no state, and every pointer they return points into the text they were given.
class XmlCommon {
public:
    // The first '<' or '>', or NULL.
    static char* LocateBeginElement(char* text);
    static char* LocateEndElement(char* text);
    // Drops one leading and one trailing double quote, in place.
    static char* RemoveQuotes(char* text);
    static char* SkipSpaces(char* text);
    // Drops one trailing blank, in place.
    static void TrimRightSingle(char* text);
    // 1 when the text holds an at sign and no "aor=".
    static int IsEmailFormat(const char* text);
};
