/*
 * Exercises a calendar time type from four sides: building it from parts, reading and writing it
 * as text, moving it along the calendar, and taking it from a clock. Expected times in the tables
 * are built by a helper that fails the running test on an impossible date. Text checks run in both
 * directions, so what the writer produces is fed back to the readers. The installed wall clock is
 * state shared beyond a single test, so it is replaced inside a scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "platform/base/date_time.h"

namespace grell {
namespace {

// FromParts gives an empty result for an impossible date. The EXPECT records that without
// stopping, and value_or then supplies a default time, so a table being built never reads an empty
// optional. ASSERT_TRUE could not stand here, because it needs a function returning void.
DateTime At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    auto time = DateTime::FromParts(year, month, day, hour, minute, second);
    EXPECT_TRUE(time) << year << "-" << month << "-" << day;
    return time.value_or(DateTime());
}

TEST(DateTimeTest, ServerTextsAreReadByTheFirstPatternThatFits) {
    struct Case {
        std::string_view text;
        DateTime expected;
    };
    // Digit count matters as well as range: 12/01/2020 reads as 12 January, yet 1/3/2020 reads as
    // 3 January, because one-digit parts go month first. Changing the order of the patterns can
    // silently swap day and month in texts that fit both ways.
    const Case cases[] = {
        {"12/01/2020 13:00:00", At(2020, 1, 12, 13)},    // day first
        {"01/13/2020 13:00:00", At(2020, 1, 13, 13)},    // no month 13: month first
        {"12/01/2020 1:00:00 PM", At(2020, 12, 1, 13)},  // a designator: month first
        {"1/13/2020 13:00:00", At(2020, 1, 13, 13)},
        {"1/3/2020 09:05:07", At(2020, 1, 3, 9, 5, 7)},
        {"12/1/2020 12:00:00 AM", At(2020, 12, 1, 0)},  // midnight
        {"12/01/2020 12:30:00 pm", At(2020, 12, 1, 12, 30)},
        {"12/01/2020 13:00:00 PM", At(2020, 12, 1, 13)},  // an afternoon hour stays with PM
        {"1/1/0001 12:00:00 AM", DateTime::MinValue()},   // the server's empty date
        {"2/29/2020 23:59:59", At(2020, 2, 29, 23, 59, 59)},
    };
    for (const Case& c : cases) {
        auto time = ParseServerDateTime(c.text);
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(*time, c.expected) << c.text << " read as " << time->ToString();
    }
}

// The whole text must fit, so a space at either end, missing seconds or a two-digit year is enough
// to refuse it. 13:00:00 AM fails although 13:00:00 PM is accepted, and 31/04/2020 fails both
// ways: April has 30 days and there is no month 31.
TEST(DateTimeTest, ServerTextsThatNoPatternFitsReadAsNothing) {
    for (std::string_view text :
         {"", "ne radi", "12/01/2020", "12/01/2020 13:00", "12/01/2020 13:00:00 AM", " 12/01/2020 13:00:00",
          "12/01/2020 13:00:00 ", "2/29/2021 10:00:00", "31/04/2020 10:00:00", "12/01/20 13:00:00",
          "12/01/2020 24:00:00", "12/01/2020 13:60:00", "12-01-2020 13:00:00", "0/1/2020 1:00:00 PM"}) {
        EXPECT_FALSE(ParseServerDateTime(text)) << text;
    }
}

TEST(DateTimeTest, GeneralTextIsTheCulturesTwelveHourForm) {
    // Hour 0 is written as 12 AM and hour 12 as 12 PM. Month, day and hour have no leading zero,
    // while minutes and seconds keep two digits.
    const std::pair<DateTime, std::string_view> cases[] = {
        {At(2020, 12, 1, 13), "12/1/2020 1:00:00 PM"},    {At(2020, 1, 5, 0, 7, 9), "1/5/2020 12:07:09 AM"},
        {At(2021, 6, 30, 12), "6/30/2021 12:00:00 PM"},   {DateTime::MinValue(), "1/1/0001 12:00:00 AM"},
        {DateTime::MaxValue(), "12/31/9999 11:59:59 PM"},
    };
    for (const auto& [time, text] : cases) {
        EXPECT_EQ(time.ToString(), text);
        auto back = ParseGeneralDateTime(text);
        ASSERT_TRUE(back) << text;
        // The texts are compared rather than the times, since a fraction of a second would be lost
        // in writing.
        EXPECT_EQ(back->ToString(), text);
    }
    EXPECT_EQ(FormatDateTime(At(2020, 12, 1, 13, 4, 5), "dd/MM/yyyy HH:mm:ss"), "01/12/2020 13:04:05");
    // A pattern with a month name gives empty text when writing and no value when reading, not a
    // partial result.
    EXPECT_EQ(FormatDateTime(At(2020, 12, 1), "MMM d"), "");
    EXPECT_FALSE(ParseExact("Dec 1", "MMM d"));
}

TEST(DateTimeTest, TheFixedFormReadsBackThroughTheServerPatterns) {
    const DateTime cases[] = {
        At(2024, 3, 15, 14, 5, 9),    At(2020, 12, 1, 13),         At(2020, 1, 5, 0, 7, 9), At(2021, 6, 30, 12),
        At(2021, 11, 11, 11, 11, 11), At(2020, 2, 29, 23, 59, 59), At(1999, 10, 2, 9),      DateTime::MaxValue().Date(),
    };
    for (const DateTime time : cases) {
        const std::string text = time.ToString();
        // ToString must agree with the last server pattern, so adding a pattern at the end of that
        // list breaks this check.
        EXPECT_EQ(text, FormatDateTime(time, kServerDateTimePatterns.back()));
        auto back = ParseServerDateTime(text);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, time) << text << " read back as " << back->ToString();
    }
    // Fractions of a second are not written.
    EXPECT_EQ(*ParseServerDateTime(At(2024, 3, 15).AddSeconds(1.75).ToString()), At(2024, 3, 15, 0, 0, 1));
}

TEST(DateTimeTest, DayOfYearAndOfMonth) {
    // 1 March 2021 is 31 + 28 + 1 = 60, and one more in the leap year 2020. 19 July 2024 is 182
    // days of full months plus 19, so 201.
    const std::tuple<DateTime, int, int> cases[] = {
        {At(2021, 1, 1), 1, 1},
        {At(2021, 3, 1, 23), 60, 1},
        {At(2020, 3, 1), 61, 1},
        {At(2021, 12, 31), 365, 31},
        {At(2020, 12, 31, 23, 59, 59), 366, 31},
        {DateTime::MinValue(), 1, 1},
        {At(2024, 7, 19, 12), 201, 19},
    };
    for (const auto& [time, dayOfYear, dayOfMonth] : cases) {
        EXPECT_EQ(time.DayOfYear(), dayOfYear) << time.ToString();
        EXPECT_EQ(time.DayOfMonth(), dayOfMonth) << time.ToString();
    }
}

TEST(DateTimeTest, CalendarPartsAreChecked) {
    EXPECT_TRUE(DateTime::FromParts(2020, 2, 29));
    EXPECT_TRUE(DateTime::FromParts(2000, 2, 29));
    // Each row is year, month, day, hour. 1900 divides by 100 but not by 400, so it has no 29
    // February, unlike 2000. Years 0 and 10000 lie just outside the accepted range.
    for (auto parts : {std::array{2021, 2, 29, 0}, std::array{1900, 2, 29, 0}, std::array{2020, 4, 31, 0},
                       std::array{2020, 13, 1, 0}, std::array{2020, 0, 1, 0}, std::array{0, 1, 1, 0},
                       std::array{10000, 1, 1, 0}, std::array{2020, 1, 1, 24}}) {
        EXPECT_FALSE(DateTime::FromParts(parts[0], parts[1], parts[2], parts[3])) << parts[0] << "-" << parts[1];
    }
    const DateTime time = At(2020, 12, 1, 13, 4, 5);
    EXPECT_EQ(time.Year(), 2020);
    EXPECT_EQ(time.Month(), 12);
    EXPECT_EQ(time.Day(), 1);
    EXPECT_EQ(time.Hour(), 13);
    EXPECT_EQ(time.Minute(), 4);
    EXPECT_EQ(time.Second(), 5);
    EXPECT_EQ(time.DayOfWeek(), 2);  // a Tuesday
    EXPECT_EQ(time.Date(), At(2020, 12, 1));
}

TEST(DateTimeTest, ArithmeticCrossesMonthsRoundsToMillisecondsAndStopsAtTheEnds) {
    EXPECT_EQ(At(2020, 3, 1).AddDays(-1), At(2020, 2, 29));
    EXPECT_EQ(At(2020, 12, 31, 23).AddHours(1.5), At(2021, 1, 1, 0, 30));
    EXPECT_EQ(At(2020, 1, 1).AddDays(7).AddHours(-24), At(2020, 1, 7));
    EXPECT_EQ(At(2020, 1, 1).AddMinutes(90), At(2020, 1, 1, 1, 30));
    // 0.0004 seconds is 0.4 milliseconds and rounds to nothing; 0.0005 is half a millisecond and
    // rounds up to 1.
    EXPECT_EQ(At(2020, 1, 1).AddSeconds(0.0004), At(2020, 1, 1));
    EXPECT_EQ(At(2020, 1, 1).AddSeconds(0.0005).Millisecond(), 1);
    EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    // A step far too large for the range stops at the end instead of wrapping round, and a step
    // that is not a number leaves the time as it was.
    EXPECT_EQ(At(2020, 1, 1).AddDays(1e30), DateTime::MaxValue());
    EXPECT_EQ(At(2020, 1, 1).AddHours(std::nan("")), At(2020, 1, 1));

    EXPECT_DOUBLE_EQ(DifferenceInSeconds(At(2020, 1, 2), At(2020, 1, 1)), 86400.0);
    // The result is the first time minus the second, so an earlier first argument gives a negative
    // number.
    EXPECT_DOUBLE_EQ(DifferenceInSeconds(At(2020, 1, 1), At(2020, 1, 1, 0, 0, 30)), -30.0);
    EXPECT_DOUBLE_EQ(DifferenceInSeconds(At(2020, 1, 1).AddSeconds(1.25), At(2020, 1, 1)), 1.25);
}

TEST(DateTimeTest, NowComesFromTheInstalledClock) {
    FixedWallClock clock(At(1999, 12, 31, 23, 59, 59));
    {
        ScopedWallClock installed(clock);
        EXPECT_EQ(DateTime::Now(), At(1999, 12, 31, 23, 59, 59));
        // Moving the clock after it was installed still shows in Now, so the installed clock is
        // consulted at the time of the call.
        clock.AdvanceSeconds(1);
        EXPECT_EQ(DateTime::Now(), At(2000, 1, 1));
    }
    EXPECT_GT(DateTime::Now(), At(2000, 1, 1));  // the machine's clock again
}

}  // namespace
}  // namespace grell
