// The RCS configuration as the modem reports it. Plain values.
//
// A message decodes as RCS_IPC_GET_CONFIGURATION_COPY, which tells which of the other records it also carries. The
// settings are known by the keys under which clients get them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct RCS_IPC_GET_CONFIGURATION_COPY {
    enum class Type : uint16_t { kUser = 0, kDevice = 1, kAutoConfig = 2 };

    Type type = Type::kUser;
};

struct RCS_IPC_USER_CONFIG_COPY {
    uint16_t key1001 = 0;
    uint16_t key1002 = 0;
    uint16_t key1005 = 0;
    uint16_t key1014 = 0;
    uint8_t key1012 = 0;
    std::string key1003;
    std::string key1004;
    std::string key1006;
    std::string key1008;
    std::string key1009;
    std::string key1010;
    std::string key1011;
    std::string key1013;
};

struct RCS_IPC_DEVICE_CONFIG_COPY {
    uint8_t key2001 = 0;
    uint8_t key2002 = 0;
    uint8_t key2003 = 0;
    uint8_t key2004 = 0;
    uint8_t key2005 = 0;
    uint16_t key2007 = 0;
    uint16_t key2008 = 0;
    uint16_t key2009 = 0;
    uint16_t key2014 = 0;
    uint16_t key2015 = 0;
    std::string key2006;
    std::string key2010;
    std::string key2011;
    std::string key2012;
    std::string key2013;
    std::string key2016;
    std::string key2017;
    std::string key2018;
    std::string key2019;
    std::string key2020;
    std::string key2021;
};

// The XML from the operator's auto-configuration server.
struct AutoConfigDocument {
    uint8_t compressed = 0;  // not 0: `bytes` is a gzip stream
    uint16_t length = 0;     // need not agree with `bytes`
    std::vector<uint8_t> bytes;
};
