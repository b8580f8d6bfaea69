/*
 * Translates a modem status by using it as the index into a table for each interface, so the order
 * of the entries matters.
 */
#include "imsframework/StatusCodes.h"

#include <array>

uceaidlservice::UceStatusCode ConvertToUceStatusCode(unsigned short status) {
    static constexpr std::array kTable{0, 1, 2, 3, 4, 5, 6, 7, 17, 9, 10, 11, 12, 14, 13};
    return lookUpStatus(kTable, status, uceaidlservice::UceStatusCode::kOther);
}

imscmaidlservice::StatusCode ConvertToImsCmStatusCode(unsigned short status) {
    // With 21 entries, status 20 is the last one covered; 21 gives kOther.
    static constexpr std::array kTable{0, 1, 13, 13, 3, 4, 13, 13, 13, 13, 13, 13, 6, 7, 13, 13, 13, 5, 8, 9, 11};
    return lookUpStatus(kTable, status, imscmaidlservice::StatusCode::kOther);
}
