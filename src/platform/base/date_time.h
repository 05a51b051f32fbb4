#pragma once
// Dates and times of the game: a local date-time value (no time zone), the wall clock it is read
// from (replaceable, so tests run on a fixed time), the text form of the game's one culture and
// parsing with exact patterns.
//
// The culture is fixed: month first, '/' between date parts, ':' between time parts, 12-hour
// general text with the designators "AM" and "PM" ("12/1/2020 1:00:00 PM"). Pattern tokens:
//   yyyy        year, exactly four digits
//   MM, dd      month, day: exactly two digits;  M, d: one or two digits
//   HH, H       hour 0-23 (two digits / one or two)
//   hh, h       hour 1-12 (two digits / one or two), 12 being midnight or noon by the designator
//   mm, ss      minute, second: exactly two digits
//   tt          "AM" or "PM" (any letter case when parsing)
// Every other character of a pattern stands for itself. Parsing takes the whole text: no blanks
// around it, nothing after it, and the date must exist (no 31 April).
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grell {

class DateTime {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
    // 12/31/9999 23:59:59.9999999
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

    // 1/1/0001 00:00:00, the server's "empty" date.
    constexpr DateTime() = default;
    // Ticks of 100 ns since 1/1/0001 00:00:00, clamped to the years 1 to 9999.
    static constexpr DateTime FromTicks(std::int64_t ticks) {
        return DateTime(ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks));
    }
    // Empty when a part is out of range or the day does not exist in that month.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                             int millisecond = 0);
    static constexpr DateTime MinValue() { return DateTime(0); }
    static constexpr DateTime MaxValue() { return DateTime(kMaxTicks); }
    // The current local time of the installed wall clock.
    static DateTime Now();

    std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(ticks_ / kTicksPerHour % 24); }
    int Minute() const { return static_cast<int>(ticks_ / kTicksPerMinute % 60); }
    int Second() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(ticks_ / kTicksPerMillisecond % 1000); }
    // 1 to 31 (the same as Day).
    int DayOfMonth() const { return Day(); }
    // 1 (1 January) to 366 (31 December of a leap year).
    int DayOfYear() const;
    // 0 Sunday to 6 Saturday.
    int DayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }
    // Midnight of the same day.
    DateTime Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay); }

    // Later (positive) or earlier (negative) times. Fractions are rounded to whole milliseconds, as
    // the game's runtime did; results beyond the years 1 to 9999 stop at MinValue or MaxValue (the
    // runtime threw), and a value that is not a number changes nothing.
    DateTime AddTicks(std::int64_t ticks) const;
    DateTime AddSeconds(double seconds) const;
    DateTime AddMinutes(double minutes) const;
    DateTime AddHours(double hours) const;
    DateTime AddDays(double days) const;

    // The culture's general text, "M/d/yyyy h:mm:ss tt" ("12/1/2020 1:00:00 PM"): the one fixed form,
    // independent of the machine's locale, in which the game stores and sends dates as text. Every
    // text it writes reads back to the same second through ParseServerDateTime (its last pattern,
    // or the first one, which reads two-digit months and days the same way). Fractions of a second
    // are not part of it.
    std::string ToString() const;

    auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
    std::int64_t ticks_ = 0;
};

// a − b in seconds, with fractions (negative when a is earlier than b).
double DifferenceInSeconds(DateTime a, DateTime b);

// The text of `time` in `pattern` (tokens above). Empty when the pattern has a letter run that is
// not a token ("MMM", "yy").
std::string FormatDateTime(DateTime time, std::string_view pattern);
// Reads `text` with exactly `pattern`. Empty when the text does not match, a part is out of range,
// the date does not exist or the pattern is not made of the tokens above. Date or time parts the
// pattern lacks are those of 1/1/0001 00:00:00.
std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern);

// The general text form and its reading back (ToString's pattern).
inline constexpr std::string_view kGeneralDateTimePattern = "M/d/yyyy h:mm:ss tt";
std::optional<DateTime> ParseGeneralDateTime(std::string_view text);

// The patterns a date-time text from the game's server is tried with, in this order. A 12-hour text
// with a designator is read month first; a 24-hour text day first when that gives a valid date,
// else month first.
inline constexpr std::array<std::string_view, 6> kServerDateTimePatterns = {
    "MM/dd/yyyy h:mm:ss tt", "dd/MM/yyyy HH:mm:ss", "MM/dd/yyyy HH:mm:ss",
    "M/dd/yyyy HH:mm:ss",    "M/d/yyyy HH:mm:ss",   "M/d/yyyy h:mm:ss tt",
};
// The first of those patterns that reads `text`; empty when none does (an empty text included).
// The server's "empty" date "1/1/0001 12:00:00 AM" reads as MinValue: telling it apart is the
// caller's business.
std::optional<DateTime> ParseServerDateTime(std::string_view text);

// Where DateTime::Now comes from.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual DateTime Now() const = 0;
};

// The machine's clock in its local time zone.
class SystemWallClock final : public WallClock {
public:
    DateTime Now() const override;
};

// A clock that stands still until moved (tests).
class FixedWallClock final : public WallClock {
public:
    explicit FixedWallClock(DateTime now) : now_(now) {}
    DateTime Now() const override { return now_; }
    void Set(DateTime now) { now_ = now; }
    void AdvanceSeconds(double seconds) { now_ = now_.AddSeconds(seconds); }

private:
    DateTime now_;
};

// Installs `clock` as the one DateTime::Now reads; nullptr goes back to the machine's clock. The
// clock must outlive its installation.
void SetWallClock(const WallClock* clock);

// Installs a clock for the life of a scope and then puts the previous one back.
class ScopedWallClock {
public:
    explicit ScopedWallClock(const WallClock& clock);
    ~ScopedWallClock();
    ScopedWallClock(const ScopedWallClock&) = delete;
    ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
    const WallClock* previous_;
};

}  // namespace grell
