/*
 * Reads the local wall clock with its UTC offset and formats such a moment as ISO 8601 text.
 */
#include "engine/Calendar.h"

#include <cstdlib>
#include <ctime>
#include <fmt/format.h>

namespace engine {

std::string LocalDateTime::iso8601() const {
    // The sign is printed separately, so the division works on the magnitude: -210 minutes gives
    // '-', 3 and 30, hence "-03:30".
    int offset = std::abs(utcOffsetMinutes);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}{:02}:{:02}", year, month, day, hour, minute,
                       second, utcOffsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
}

LocalDateTime SystemCalendar::now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(local.tm_gmtoff / 60)};
}

ENGINE_DEFAULT_SERVICE(Calendar, SystemCalendar)

} // namespace engine
