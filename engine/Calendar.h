#pragma once
// The date source: the local date and time with its offset from UTC, for records that say when
// they were made. The default reads the system clock and time zone; tests install a
// FixedCalendar. Frame timing never reads it (that is World::clock()).
#include "engine/Services.h"

#include <string>

namespace engine {

struct LocalDateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int utcOffsetMinutes = 0; // east of UTC is positive

    // ISO 8601 with the offset: "2024-05-03T14:07:09+02:00".
    std::string iso8601() const;
    bool operator==(const LocalDateTime&) const = default;
};

class Calendar : public Service {
public:
    using ServiceInterface = Calendar;
    virtual LocalDateTime now() = 0;
};

// The system clock in the system's time zone.
class SystemCalendar : public Calendar {
public:
    LocalDateTime now() override;
};

// Always the same moment, until a test changes `value`.
class FixedCalendar : public Calendar {
public:
    explicit FixedCalendar(LocalDateTime at) : value(at) {}
    LocalDateTime now() override { return value; }
    LocalDateTime value;
};

} // namespace engine
