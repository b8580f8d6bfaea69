// From the modem's response statuses to those of the AIDL interfaces.
#pragma once

#include "aidl/imscmaidlservice/Types.h"
#include "aidl/uceaidlservice/Types.h"

uceaidlservice::UceStatusCode ConvertToUceStatusCode(unsigned short status);
imscmaidlservice::StatusCode ConvertToImsCmStatusCode(unsigned short status);

// The entry of `table` for a modem status, or `beyondTable` for a status that it does not cover.
template <typename Code, typename Table>
constexpr Code lookUpStatus(const Table& table, unsigned short status, Code beyondTable) {
    return status < table.size() ? static_cast<Code>(table[status]) : beyondTable;
}
