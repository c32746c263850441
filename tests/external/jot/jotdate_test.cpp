// The script Date: the two calendar records read from the host, the hour offset between them, the getters
// and setters with the shift that carries hours over a day, month or year end, the weekday by anchor days and
// the Date text; run by scripts through the interpreter over the test host, which can fill the records.
#include <gtest/gtest.h>

#include <string>

#include "JotDate.h"
#include "JotPrimitive.h"
#include "jot_host_answers.h"
#include "jot_script_run.h"

namespace jotdate_test {

using jothost::Calendar;
using jothost::TheAnswers;
using jotscript::Case;
using jotscript::RunCases;

constexpr u32 kInt = kJotTypeInteger, kStr = kJotTypeString, kUndef = kJotTypeUndefined;

class Dates : public jotscript::ScriptTest {
protected:
    void SetUp() override
    {
        jotscript::ScriptTest::SetUp();
        jothost::Install();
    }
    // The host reports these two records from now on.
    void Report(const JotCalendarTime& local, const JotCalendarTime& utc)
    {
        TheAnswers().fillCalendar = true;
        TheAnswers().local = local;
        TheAnswers().utc = utc;
    }
};

// `d = new Date (args)`, the arguments in order (pushed last first).
std::string Make(const std::string& argsLastFirst, int count)
{
    return "push \"d\"\n" + (count ? "push " + argsLastFirst + "\n" : std::string()) + "push " +
           std::to_string(count) + " \"Date\"\nnewObject\nsetVariable\n";
}
// `d.method (args)`.
std::string Call(const std::string& method, const std::string& argsLastFirst = "", int count = 0)
{
    return (count ? "push " + argsLastFirst + "\n" : std::string()) + "push " + std::to_string(count) +
           "\npush \"d\"\ngetVariable\npush \"" + method + "\"\ncallMethod";
}

TEST(DateCalendar, WeekdaysByAnchorDays)
{
    struct Day {
        s32 year, month, day, weekday;
    };
    for (const Day& d : {Day{2024, 1, 29, 4}, Day{1999, 11, 31, 5}, Day{2100, 0, 1, 5}, Day{2005, 8, 16, 5},
                         Day{2000, 1, 29, 2}, Day{2010, 6, 4, 0}, Day{2005, 6, 4, 1}, Day{1970, 0, 1, 4},
                         Day{1900, 0, 1, 1}, Day{2004, 1, 29, 0}, Day{2004, 2, 1, 1}, Day{2038, 0, 19, 2}}) {
        SCOPED_TRACE(std::to_string(d.year) + "-" + std::to_string(d.month + 1) + "-" + std::to_string(d.day));
        EXPECT_EQ(JotDate::Weekday(d.year, d.month, d.day), d.weekday);
    }
}

TEST(DateCalendar, ShiftCarriesHoursOverDayMonthAndYearEnds)
{
    struct Shifted {
        JotCalendarTime from;
        s32             offset;
        JotCalendarTime to;
    };
    for (const Shifted& s : {
             Shifted{Calendar(2004, 11, 31, 22, 30, 15, 7), -5, Calendar(2005, 0, 1, 3, 30, 15, 7)},
             Shifted{Calendar(2004, 2, 1, 1), 2, Calendar(2004, 1, 29, 23)},     // a leap February
             Shifted{Calendar(2005, 2, 1, 1), 2, Calendar(2005, 1, 28, 23)},
             Shifted{Calendar(2005, 0, 1, 1), 2, Calendar(2004, 11, 31, 23)},
             Shifted{Calendar(2005, 3, 30, 20), -4, Calendar(2005, 4, 1, 0)},     // April has 30 days
             Shifted{Calendar(2005, 5, 15, 10), 3, Calendar(2005, 5, 15, 7)},
             Shifted{Calendar(2005, 1, 30, 23), -2, Calendar(2005, 2, 1, 1)},     // 30 February as stored
             Shifted{Calendar(2005, 14, 30, 23), -1, Calendar(2005, 14, 31, 0)},  // month 14 has 31 days
         }) {
        const JotCalendarTime to = JotDate::Shift(s.from, s.offset);
        EXPECT_EQ(to.year, s.to.year);
        EXPECT_EQ(to.month, s.to.month);
        EXPECT_EQ(to.day, s.to.day);
        EXPECT_EQ(to.hours, s.to.hours);
        EXPECT_EQ(to.minutes, s.to.minutes);
        EXPECT_EQ(to.seconds, s.to.seconds);
        EXPECT_EQ(to.milliseconds, s.to.milliseconds);
    }
}

// The offset comes from the full dates: across a month or year end the day of the month alone is wrong by a
// day (20:00 on 31 December against 01:00 on 1 January read as +43).
TEST(DateCalendar, OffsetFromTheFullDatesOfBothRecords)
{
    struct Pair {
        JotCalendarTime local, utc;
        s32             offset;
    };
    for (const Pair& p : {
             Pair{Calendar(2004, 11, 31, 20), Calendar(2005, 0, 1, 1), -5},
             Pair{Calendar(2005, 0, 1, 1), Calendar(2004, 11, 31, 20), 5},
             Pair{Calendar(2004, 1, 29, 22), Calendar(2004, 2, 1, 1), -3},
             Pair{Calendar(2004, 2, 1, 1), Calendar(2004, 1, 29, 23), 2},
             Pair{Calendar(2005, 5, 15, 12), Calendar(2005, 5, 15, 10), 2},
             Pair{Calendar(2005, 5, 15, 10), Calendar(2005, 5, 15, 12), -2},
             Pair{Calendar(2005, 5, 16, 1), Calendar(2005, 5, 15, 22), 3},
             Pair{JotCalendarTime{}, JotCalendarTime{}, 0},
         }) {
        EXPECT_EQ(JotDate::OffsetBetween(p.local, p.utc), p.offset);
    }
}

class DateTexts : public jottest::PlayerTest {};

TEST_F(DateTexts, TheDateTextAndItsBoundedNames)
{
    struct Text {
        JotCalendarTime local;
        s32             offset;
        const char*     text;
    };
    for (const Text& t : {
             Text{Calendar(2010, 6, 4, 9, 8, 7), 0, "Sun Jly 4 09:08:07 GMT+0000 2010"},
             Text{Calendar(2005, 6, 4, 10, 5, 3), 0, "Mon Jly 4 10:05:03 GMT+0000 2005"},
             Text{Calendar(2004, 11, 31, 22), -5, "Fri Dec 31 22:00:00 GMT-0500 2004"},
             Text{Calendar(2005, 0, 1, 3), 11, "Sat Jan 1 03:00:00 GMT+1100 2005"},
             // A month outside the table prints an empty name (its weekday counts into the next year).
             Text{Calendar(2004, 12, 1, 0), 0, "Sat  1 00:00:00 GMT+0000 2004"},
             Text{Calendar(2005, -1, 1, 0), 0, "Wed  1 00:00:00 GMT+0000 2005"},
             // A weekday that comes out negative prints an empty name.
             Text{Calendar(-99, 0, 31, 0), 0, " Jan 31 00:00:00 GMT+0000 -99"},
         }) {
        JotNativeString out;
        JotDate::Text(t.local, t.offset, out);
        EXPECT_STREQ(out.c_str(), t.text);
    }
    EXPECT_LT(JotDate::Weekday(-99, 0, 31), 0);
}

TEST_F(Dates, AreMadeFromTheHostsRecordsAndTheirArguments)
{
    // The game's host writes nothing: the records start zero, the offset 0.
    RunCases(this, {
        {6, Make("7 8 9 4 6 2010", 6) + Call("toString"), kStr, "Sun Jly 4 09:08:07 GMT+0000 2010"},
        {6, Make("7 8 9 4 6 2010", 6) + "push \"d\"\ngetVariable\ntoString", kStr, "Sun Jly 4 09:08:07 GMT+0000 2010"},
        {6, Make("29 1 2024", 3) + Call("getDay"), kInt, "4"},
        {6, Make("31 11 1999", 3) + Call("getDay"), kInt, "5"},
        {6, Make("1 0 2100", 3) + Call("getDay"), kInt, "5"},
        {6, Make("", 0) + Call("getFullYear"), kInt, "0"},
        {6, Make("", 0) + Call("getTime"), kInt, "0"},
    });
    EXPECT_EQ(TheAnswers().calendarCalls, 2 * 7);

    Report(Calendar(2004, 11, 31, 22, 15, 30, 250), Calendar(2005, 0, 1, 3, 15, 30, 250));
    RunCases(this, {
        {6, Make("", 0) + Call("getTimezoneOffset"), kInt, "300"},
        {6, Make("", 0) + Call("getUTCHours"), kInt, "3"},
        {6, Make("", 0) + Call("getUTCDate"), kInt, "1"},
        {6, Make("", 0) + Call("getUTCMonth"), kInt, "0"},
        {6, Make("", 0) + Call("getUTCFullYear"), kInt, "2005"},
        {6, Make("", 0) + Call("getUTCDay"), kInt, "6"},
        {6, Make("", 0) + Call("getUTCMilliseconds"), kInt, "250"},
        {6, Make("", 0) + Call("getDay"), kInt, "5"},
        {6, Make("", 0) + Call("getMinutes"), kInt, "15"},
        {6, Make("", 0) + Call("getSeconds"), kInt, "30"},
        {6, Make("", 0) + Call("toString"), kStr, "Fri Dec 31 22:15:30 GMT-0500 2004"},
        // -1 keeps the host's field; the others replace theirs and the UTC record follows.
        {6, Make("3 -1", 2) + Call("getFullYear"), kInt, "2004"},
        {6, Make("3 -1", 2) + Call("getMonth"), kInt, "3"},
        {6, Make("20 30 10 2005", 4) + Call("getUTCHours"), kInt, "1"},
        {6, Make("20 30 10 2005", 4) + Call("getUTCMonth"), kInt, "11"},
        {6, Make("20 30 10 2005", 4) + Call("getUTCDate"), kInt, "1"},
    });
    Report(Calendar(2005, 0, 1, 3), Calendar(2004, 11, 31, 22));
    RunCases(this, {{6, Make("", 0) + Call("getTimezoneOffset"), kInt, "300"},
                    {6, Make("", 0) + Call("toString"), kStr, "Sat Jan 1 03:00:00 GMT+0500 2005"}});
    // The records of a month end: local 20:00 on 31 December, UTC 01:00 on 1 January.
    Report(Calendar(2004, 11, 31, 20), Calendar(2005, 0, 1, 1));
    RunCases(this, {{6, Make("", 0) + Call("getTimezoneOffset"), kInt, "300"},
                    {6, Make("", 0) + Call("toString"), kStr, "Fri Dec 31 20:00:00 GMT-0500 2004"}});
}

TEST_F(Dates, SettersStoreWhatTheyGetAndShiftTheOtherRecord)
{
    Report(Calendar(2004, 2, 1, 1), Calendar(2004, 1, 29, 23));   // offset +2
    const std::string d = Make("", 0);
    RunCases(this, {
        {6, d + Call("setFullYear", "30 1 2001", 3) + "\npop\n" + Call("getDate"), kInt, "30"},
        {6, d + Call("setFullYear", "30 1 2001", 3) + "\npop\n" + Call("getMonth"), kInt, "1"},
        {6, d + Call("setFullYear", "30 1 2001", 3) + "\npop\n" + Call("getFullYear"), kInt, "2001"},
        {6, d + Call("setFullYear", "30 1 2001", 3), kInt, "0"},
        {6, d + Call("setFullYear", "5 2003", 2) + "\npop\n" + Call("getMonth"), kInt, "5"},
        {6, d + Call("setFullYear", "5 2003", 2) + "\npop\n" + Call("getDate"), kInt, "1"},
        {6, d + Call("setYear", "99", 1) + "\npop\n" + Call("getFullYear"), kInt, "99"},
        {6, d + Call("setYear", "99", 1) + "\npop\n" + Call("getYear"), kInt, "-1801"},
        {6, d + Call("setHours", "0", 1) + "\npop\n" + Call("getUTCHours"), kInt, "22"},
        {6, d + Call("setHours", "0", 1) + "\npop\n" + Call("getUTCDate"), kInt, "29"},
        {6, d + Call("setMinutes", "61", 1) + "\npop\n" + Call("getUTCMinutes"), kInt, "61"},
        {6, d + Call("setSeconds", "\"12\"", 1) + "\npop\n" + Call("getSeconds"), kInt, "12"},
        {6, d + Call("setMilliseconds", "999", 1) + "\npop\n" + Call("getUTCMilliseconds"), kInt, "999"},
        {6, d + Call("setDate", "31", 1) + "\npop\n" + Call("getDate"), kInt, "31"},
        {6, d + Call("setMonth", "11", 1) + "\npop\n" + Call("toString"), kStr, "Wed Dec 1 01:00:00 GMT+0200 2004"},
        {6, d + Call("setUTCHours", "23", 1) + "\npop\n" + Call("getHours"), kInt, "1"},
        {6, d + Call("setUTCDate", "28", 1) + "\npop\n" + Call("getDate"), kInt, "29"},
        {6, d + Call("setUTCFullYear", "31 11 2004", 3) + "\npop\n" + Call("getFullYear"), kInt, "2005"},
        {6, d + Call("setUTCMonth", "0", 1) + "\npop\n" + Call("getMonth"), kInt, "0"},
        {6, d + Call("setUTCMonth", "0", 1) + "\npop\n" + Call("getDate"), kInt, "30"},
        {6, d + Call("setUTCMinutes", "7", 1) + "\npop\n" + Call("getMinutes"), kInt, "7"},
        {6, d + Call("setUTCSeconds", "8", 1) + "\npop\n" + Call("getSeconds"), kInt, "8"},
        {6, d + Call("setUTCMilliseconds", "9", 1) + "\npop\n" + Call("getMilliseconds"), kInt, "9"},
        // Without an argument a setter answers undefined and changes nothing; setTime answers 0 and does nothing.
        {6, d + Call("setDate"), kUndef, ""},
        {6, d + Call("setDate") + "\npop\n" + Call("getDate"), kInt, "1"},
        {6, d + Call("setUTCFullYear"), kUndef, ""},
        {6, d + Call("setUTCFullYear") + "\npop\n" + Call("getUTCFullYear"), kInt, "2004"},
        {6, d + Call("setTime"), kInt, "0"},
        {6, d + Call("setTime", "1000", 1) + "\npop\n" + Call("getTime"), kInt, "0"},
        {6, d + Call("setTime", "1000", 1) + "\npop\n" + Call("getHours"), kInt, "1"},
    });
}

TEST_F(Dates, MethodsOnAnythingButADateAnswerUndefined)
{
    const std::string d = Make("1 0 2005", 3);
    // o.m = d.<method>; o.m (2)
    auto borrowed = [&](const char* method) {
        return d + "push \"o\" 0 \"Object\"\nnewObject\nsetVariable\npush \"o\"\ngetVariable\npush \"m\"\n"
                   "push \"d\"\ngetVariable\npush \"" + std::string(method) + "\"\ngetMember\nsetMember\n"
                   "push 2 1\npush \"o\"\ngetVariable\npush \"m\"\ncallMethod";
    };
    RunCases(this, {
        {6, borrowed("getDate"), kUndef, ""},
        {6, borrowed("getTimezoneOffset"), kUndef, ""},
        {6, borrowed("setDate"), kUndef, ""},
        {6, borrowed("setTime"), kUndef, ""},
        {6, borrowed("toString"), kUndef, ""},
        {6, borrowed("setDate") + "\npop\n" + Call("getDate"), kInt, "1"},
        // "UTC" is a native function answering undefined, on a Date or elsewhere.
        {6, d + "push \"d\"\ngetVariable\npush \"UTC\"\ngetMember\ntypeOf", kStr, "function"},
        {6, d + Call("UTC", "1 2 3", 3), kUndef, ""},
        {6, borrowed("UTC"), kUndef, ""},
        // Names match in their own letter case only; an unknown name falls to the ordinary members.
        {6, d + Call("getdate"), kUndef, ""},
        {6, d + "push \"d\"\ngetVariable\npush \"x\" 5\nsetMember\npush \"d\"\ngetVariable\npush \"x\"\ngetMember",
         kInt, "5"},
    });
}

TEST_F(Dates, KeepOneMethodValuePerNameUntilShutdown)
{
    JotDate* date = JotDate::Create(nullptr);
    date->AddRef(JOT_HERE);
    JotValue* first = date->objectMemberLookup(JotNativeString("getDay"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), u32(kJotTypeNativeFunction));
    EXPECT_EQ(first->GetLockCount(), 1u);
    EXPECT_EQ(date->objectMemberLookup(JotNativeString("getDay")), first);
    EXPECT_NE(date->objectMemberLookup(JotNativeString("getDate")), first);
    EXPECT_EQ(JotDate::MethodValue(0), nullptr);
    EXPECT_EQ(JotDate::MethodValue(38), nullptr);
    date->Release(JOT_HERE);
    // The teardown's ledger sees every cached value's block come back at shutdown.
}

}   // namespace jotdate_test
