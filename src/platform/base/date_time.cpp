/*
 * Keeps a date-time as one count of ticks and derives calendar parts, arithmetic and text from it.
 * Calendar work goes through std::chrono's day count, shifted by a fixed number of days.
 * Formatting and parsing share one tokenizer, so a pattern means the same in both directions;
 * parsing gathers plain numbers first and leaves the range and calendar checks to FromParts. The
 * current time comes from a process-wide clock pointer that can be swapped.
 */
#include "platform/base/date_time.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace grell {
namespace {

// Days from 1/1/0001 to the calendar's epoch 1/1/1970.
constexpr std::int64_t kDaysBeforeEpoch = 719'162;

// Null stands for the machine's clock. The pointer does not own its clock; being atomic protects
// the swap, not the lifetime of the object behind it.
std::atomic<const WallClock*> installedClock{nullptr};

const WallClock& CurrentClock() {
    static const SystemWallClock machineClock;
    // Loaded once, so that a change from another thread cannot fall between the null test and the
    // use.
    const WallClock* clock = installedClock.load();
    return clock ? *clock : machineClock;
}

std::chrono::year_month_day CivilDate(std::int64_t ticks) {
    // Ticks are never negative, so the division rounds down to the start of the day. Tick 0 gives
    // day -719162, which chrono reads as 1/1/0001.
    const std::int64_t days = ticks / DateTime::kTicksPerDay - kDaysBeforeEpoch;
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
}

// Milliseconds of a fractional count of `unit` ticks, rounded half away from zero.
DateTime AddScaled(DateTime time, double value, std::int64_t ticksPerUnit) {
    // NaN would fail both range tests below and reach the integer cast, which is undefined for it.
    if (std::isnan(value)) return time;
    // Rounding happens on the millisecond count, before scaling to ticks: 0.0625 seconds is 62.5
    // ms, becomes 63 ms and so 630,000 ticks.
    const double ticks = std::round(value * static_cast<double>(ticksPerUnit / DateTime::kTicksPerMillisecond)) *
                         static_cast<double>(DateTime::kTicksPerMillisecond);
    // These tests come before the cast because a double too large for 64 bits, infinity included,
    // must not be converted. A shift of the whole range ends at a limit from any starting time.
    if (ticks >= static_cast<double>(DateTime::kMaxTicks)) return DateTime::MaxValue();
    if (ticks <= -static_cast<double>(DateTime::kMaxTicks)) return DateTime::MinValue();
    return time.AddTicks(static_cast<std::int64_t>(ticks));
}

enum class Field { Year, Month, Day, Hour24, Hour12, Minute, Second, Designator, Literal };

struct Token {
    Field field;
    int width;  // digits: 1 = one or two, 2 = exactly two, 4 = exactly four
    char literal;
};

// The token of the letter run starting at pattern[i]; advances i past it. Empty for a run that is
// not a token.
std::optional<Token> NextToken(std::string_view pattern, std::size_t& i) {
    const char c = pattern[i];
    std::size_t run = 1;
    while (i + run < pattern.size() && pattern[i + run] == c) ++run;
    // Accepts the run only if its length is one of `widths`, and only then moves i. "MMM"
    // therefore gives no token, and the callers give up on the whole pattern.
    auto field = [&](Field f, std::initializer_list<std::size_t> widths) -> std::optional<Token> {
        for (std::size_t w : widths) {
            if (run == w) {
                i += run;
                return Token{f, static_cast<int>(run), 0};
            }
        }
        return std::nullopt;
    };
    switch (c) {
        case 'y': return field(Field::Year, {4});
        case 'M': return field(Field::Month, {1, 2});
        case 'd': return field(Field::Day, {1, 2});
        case 'H': return field(Field::Hour24, {1, 2});
        case 'h': return field(Field::Hour12, {1, 2});
        case 'm': return field(Field::Minute, {2});
        case 's': return field(Field::Second, {2});
        case 't': return field(Field::Designator, {2});
        // Takes one character even when it repeats, so "//" becomes two literals. Letters without
        // a case here also stand for themselves.
        default: ++i; return Token{Field::Literal, 0, c};
    }
}

// Reads greedily up to the width's limit. With width 2, "123" gives 12 and leaves the 3 for the
// next token, while "1/" fails. On failure pos may already have moved, so the caller must abandon
// the text.
bool ReadDigits(std::string_view text, std::size_t& pos, int width, int& value) {
    const int least = width == 1 ? 1 : width;
    const int most = width == 1 ? 2 : width;
    int count = 0;
    value = 0;
    while (count < most && pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    return count >= least;
}

bool MatchDesignator(std::string_view text, std::size_t& pos, bool& pm) {
    if (pos + 2 > text.size()) return false;
    // Clearing this bit maps 'p' (0x70) to 'P' (0x50). Only the two cases of a letter can map to
    // it, so the comparisons below accept nothing else.
    const char first = static_cast<char>(text[pos] & ~0x20);  // ASCII upper case
    const char second = static_cast<char>(text[pos + 1] & ~0x20);
    if (second != 'M' || (first != 'A' && first != 'P')) return false;
    pm = first == 'P';
    pos += 2;
    return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            int millisecond) {
    if (year < 1 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        millisecond < 0 || millisecond > 999) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    // ok() knows month lengths and leap years: 2/29/2020 passes and 2/29/2021 does not. It has to
    // be asked before the conversion to sys_days, which is meaningful only for a date that exists.
    if (month < 1 || month > 12 || day < 1 || !date.ok()) return std::nullopt;
    const std::int64_t days = std::chrono::sys_days{date}.time_since_epoch().count() + kDaysBeforeEpoch;
    // With the year held to 1 to 9999 and the time parts checked, the sum lies within the valid
    // ticks, so no clamp is needed. The tick constants are 64-bit, which keeps the products from
    // overflowing an int.
    return DateTime(days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond +
                    millisecond * kTicksPerMillisecond);
}

DateTime DateTime::Now() {
    return CurrentClock().Now();
}

int DateTime::Year() const {
    return static_cast<int>(CivilDate(ticks_).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(CivilDate(ticks_).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(CivilDate(ticks_).day()));
}

int DateTime::DayOfYear() const {
    const std::chrono::year_month_day date = CivilDate(ticks_);
    const std::chrono::sys_days first{date.year() / std::chrono::January / 1};
    // The difference counts from 0, hence the 1: for 1 March 2020 it is 31 + 29 = 60, giving day
    // 61.
    return static_cast<int>((std::chrono::sys_days{date} - first).count()) + 1;
}

DateTime DateTime::AddTicks(std::int64_t ticks) const {
    // Both limits are compared before adding, since the sum itself could overflow. The subtraction
    // and the negation cannot, because ticks_ lies between 0 and kMaxTicks.
    if (ticks > kMaxTicks - ticks_) return MaxValue();
    if (ticks < -ticks_) return MinValue();
    return DateTime(ticks_ + ticks);
}

DateTime DateTime::AddSeconds(double seconds) const {
    return AddScaled(*this, seconds, kTicksPerSecond);
}
DateTime DateTime::AddMinutes(double minutes) const {
    return AddScaled(*this, minutes, kTicksPerMinute);
}
DateTime DateTime::AddHours(double hours) const {
    return AddScaled(*this, hours, kTicksPerHour);
}
DateTime DateTime::AddDays(double days) const {
    return AddScaled(*this, days, kTicksPerDay);
}

std::string DateTime::ToString() const {
    return FormatDateTime(*this, kGeneralDateTimePattern);
}

double DifferenceInSeconds(DateTime a, DateTime b) {
    // The subtraction is done on integers because present-day tick counts exceed what a double
    // holds exactly; converting first would lose single ticks.
    return static_cast<double>(a.Ticks() - b.Ticks()) / static_cast<double>(DateTime::kTicksPerSecond);
}

std::string FormatDateTime(DateTime time, std::string_view pattern) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size();) {
        const auto token = NextToken(pattern, i);
        // Text already built is thrown away, so a bad pattern never yields a partial result.
        if (!token) return {};
        // The width is a minimum with zero fill: month 3 is "3" under M and "03" under MM, and 12
        // is "12" under both.
        auto number = [&](int value) { text += fmt::format("{:0{}}", value, token->width == 1 ? 1 : token->width); };
        switch (token->field) {
            case Field::Year: number(time.Year()); break;
            case Field::Month: number(time.Month()); break;
            case Field::Day: number(time.Day()); break;
            case Field::Hour24: number(time.Hour()); break;
            // Hours 0 and 12 both show as 12, and 13 shows as 1; the designator tells the halves
            // of the day apart.
            case Field::Hour12: number(time.Hour() % 12 == 0 ? 12 : time.Hour() % 12); break;
            case Field::Minute: number(time.Minute()); break;
            case Field::Second: number(time.Second()); break;
            case Field::Designator: text += time.Hour() < 12 ? "AM" : "PM"; break;
            case Field::Literal: text += token->literal; break;
        }
    }
    return text;
}

std::optional<DateTime> ParseExact(std::string_view text, std::string_view pattern) {
    // These starting values remain for parts the pattern does not mention. Both hour tokens write
    // the same variable, and its meaning is settled after the loop.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool twelveHour = false, hasDesignator = false, pm = false;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < pattern.size();) {
        const auto token = NextToken(pattern, i);
        if (!token) return std::nullopt;
        bool matched = false;
        switch (token->field) {
            case Field::Year: matched = ReadDigits(text, pos, token->width, year); break;
            case Field::Month: matched = ReadDigits(text, pos, token->width, month); break;
            case Field::Day: matched = ReadDigits(text, pos, token->width, day); break;
            case Field::Hour24: matched = ReadDigits(text, pos, token->width, hour); break;
            case Field::Hour12:
                twelveHour = true;
                matched = ReadDigits(text, pos, token->width, hour);
                break;
            case Field::Minute: matched = ReadDigits(text, pos, token->width, minute); break;
            case Field::Second: matched = ReadDigits(text, pos, token->width, second); break;
            case Field::Designator:
                hasDesignator = true;
                matched = MatchDesignator(text, pos, pm);
                break;
            case Field::Literal:
                matched = pos < text.size() && text[pos] == token->literal;
                if (matched) ++pos;
                break;
        }
        if (!matched) return std::nullopt;
    }
    // Leftover text is a mismatch. This is how "M/d/yyyy HH:mm:ss" turns down "1/1/0001 12:00:00
    // AM", leaving it to a pattern with a designator.
    if (pos != text.size()) return std::nullopt;
    // A 12-hour reading without a designator counts as AM. AM takes hours 0 to 12 (12 is midnight),
    // PM takes 0 to 23 and moves the morning hours to the afternoon.
    if (twelveHour || hasDesignator) {
        if (!pm) {
            if (hour > 12) return std::nullopt;
            if (hour == 12) hour = 0;
        } else if (hour < 12) {
            hour += 12;
        }
    }
    // Values such as month 14 or minute 75 get this far as plain digits and are refused here.
    return DateTime::FromParts(year, month, day, hour, minute, second);
}

std::optional<DateTime> ParseGeneralDateTime(std::string_view text) {
    return ParseExact(text, kGeneralDateTimePattern);
}

std::optional<DateTime> ParseServerDateTime(std::string_view text) {
    // The order decides ambiguous texts: "03/04/2020 10:00:00" is 3 April by the second pattern,
    // while "03/14/2020 10:00:00" fails there on month 14 and becomes 14 March by the third.
    for (std::string_view pattern : kServerDateTimePatterns) {
        if (auto time = ParseExact(text, pattern)) return time;
    }
    return std::nullopt;
}

DateTime SystemWallClock::Now() const {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    // A tick is 100 ns, so a quarter of a second, 250,000,000 ns, gives 2,500,000 ticks.
    const auto fraction = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceSecond).count() / 100;
    // std::tm counts years from 1900 and months from 0. A leap second, reported as 60, is held at
    // 59 because FromParts would refuse it.
    const auto wholeSecond = DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                                 local.tm_min, local.tm_sec == 60 ? 59 : local.tm_sec);
    if (!wholeSecond) return DateTime();
    // A negative fraction, possible if the conversion to time_t rounds up, counts as 0 so that the
    // time stays within its second.
    return wholeSecond->AddTicks(fraction < 0 ? 0 : fraction);
}

void SetWallClock(const WallClock* clock) {
    installedClock.store(clock);
}

// The exchange installs the new clock and fetches the old one in a single step. Only the address
// is kept, so the clock must outlive this object.
ScopedWallClock::ScopedWallClock(const WallClock& clock) : previous_(installedClock.exchange(&clock)) {}

ScopedWallClock::~ScopedWallClock() {
    // Puts back what was there at construction, null included, whatever was installed since.
    // Nested scopes must therefore end in reverse order.
    installedClock.store(previous_);
}

}  // namespace grell
