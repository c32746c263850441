// The script Date (see JotDate.h).
#include "JotDate.h"

#include <array>
#include <cmath>
#include <utility>

#include "Jot.h"
#include "JotMemberNames.h"
#include "JotPrimitive.h"
#include "JotString.h"

namespace jotdate {

// Turns script calls on a Date into reads and writes of its two calendar records. A looked-up name
// gives an id, MethodValue gives the shared function value for that id, and that function enters
// Call with its id built in; Call then tries the getters and after them the setters. Setters edit
// a copy of one record and store it through SetLocal or SetUtc, which derive the other record with
// Shift, so the two stay tied by the offset found at creation. The function values in gMethods
// serve all dates until CleanNativeFunctions drops them.
constexpr u32 kMethodCount = 37;
// The enum below ends at 36 with kToString, so this is the one id after it and the last that
// kMethodCount covers.
constexpr u32 kUtcId = 37;

// The values must agree with the ids in kJotDateNames, because a looked-up id goes unchanged to
// Call. Inserting an entry shifts every later one.
enum : u32 {
    kGetDate = 1, kGetDay, kGetFullYear, kGetHours, kGetMilliseconds, kGetMinutes, kGetMonth, kGetSeconds,
    kGetTime, kGetTimezoneOffset, kGetUTCDate, kGetUTCDay, kGetUTCFullYear, kGetUTCHours, kGetUTCMilliseconds,
    kGetUTCMinutes, kGetUTCMonth, kGetUTCSeconds, kGetYear, kSetDate, kSetFullYear, kSetHours,
    kSetMilliseconds, kSetMinutes, kSetMonth, kSetSeconds, kSetTime, kSetUTCDate, kSetUTCFullYear,
    kSetUTCHours, kSetUTCMilliseconds, kSetUTCMinutes, kSetUTCMonth, kSetUTCSeconds, kSetYear, kToString,
};

// One slot per id, filled by MethodValue on first use; slot 0 stays null.
JotNativeFunction* gMethods[kMethodCount + 1] = {};

const char* const kWeekdayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Sums that wrap as 32-bit arithmetic does, so that stored extremes never overflow.
s32 Wrap(s64 value) { return s32(u32(u64(value))); }

// Rounds down, where plain division rounds towards zero: -1 / 12 is 0 with remainder -1, and the
// differing signs take off 1, giving -1. Month -1 thus falls in the year before.
s64 FloorDiv(s64 a, s64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days from 1 January 1970 to a date of the proleptic calendar (month 1-12).
s64 DaysFromCivil(s64 year, s64 month, s64 day)
{
    // Years are counted from March, which puts the leap day at the end, so January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const s64 era = FloorDiv(year, 400);
    const s64 yoe = year - era * 400;
    // Days since 1 March: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
    const s64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const s64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days, and the constant moves day 0 to 1 January 1970: that date
    // has era 4 and doe 135080, and 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

// A record's date as a day number; a month outside 0-11 counts into the neighbouring years.
s64 DayNumber(const JotCalendarTime& record)
{
    // Month 12 becomes January of the next year, month -1 December of the year before.
    const s64 year = s64(record.year) + FloorDiv(record.month, 12);
    const s64 month = s64(record.month) - FloorDiv(record.month, 12) * 12;
    // The day is added to the first of the month, so a day outside the month simply counts on: day
    // 0 is the last day of the month before.
    return DaysFromCivil(year, month + 1, 1) + (s64(record.day) - 1);
}

JotDate* ThisDate(JotValue* self)
{
    // The cast is valid only after the type test; a null result makes Call answer undefined.
    return self && self->IsDefined() && self->GetType() == kJotTypeDate ? static_cast<JotDate*>(self) : nullptr;
}

s32 IntegerArgument(int i)
{
    JotValue* value = JotNativeArgument(i);
    // A missing argument counts as 0.
    return value ? value->toInteger() : 0;
}

JotValue* Integer(s64 value) { return JotInteger::Create(Wrap(value)); }

JotValue* Get(const JotDate& date, u32 id)
{
    const JotCalendarTime& l = date.Local();
    const JotCalendarTime& u = date.Utc();
    switch (id) {
    case kGetDate: return Integer(l.day);
    case kGetDay: return Integer(JotDate::Weekday(l.year, l.month, l.day));
    case kGetFullYear: return Integer(l.year);
    case kGetHours: return Integer(l.hours);
    case kGetMilliseconds: return Integer(l.milliseconds);
    case kGetMinutes: return Integer(l.minutes);
    case kGetMonth: return Integer(l.month);
    case kGetSeconds: return Integer(l.seconds);
    case kGetTime: return Integer(0);
    case kGetTimezoneOffset: return Integer((date.Offset() < 0 ? -s64(date.Offset()) : s64(date.Offset())) * 60);
    case kGetUTCDate: return Integer(u.day);
    case kGetUTCDay: return Integer(JotDate::Weekday(u.year, u.month, u.day));
    case kGetUTCFullYear: return Integer(u.year);
    case kGetUTCHours: return Integer(u.hours);
    case kGetUTCMilliseconds: return Integer(u.milliseconds);
    case kGetUTCMinutes: return Integer(u.minutes);
    case kGetUTCMonth: return Integer(u.month);
    case kGetUTCSeconds: return Integer(u.seconds);
    case kGetYear: return Integer(s64(l.year) - 1900);
    // Null means "not a getter" and sends Call on to the setters.
    default: return nullptr;
    }
}

// The setters: the field each writes and whether it writes the UTC record.
struct Setter {
    u32 id;
    // A pointer to member, so that one piece of code in Set can write whichever field the id
    // stands for.
    s32 JotCalendarTime::*field;
    bool utc;
};
constexpr Setter kSetters[] = {
    {kSetDate, &JotCalendarTime::day, false},
    {kSetFullYear, &JotCalendarTime::year, false},
    {kSetHours, &JotCalendarTime::hours, false},
    {kSetMilliseconds, &JotCalendarTime::milliseconds, false},
    {kSetMinutes, &JotCalendarTime::minutes, false},
    {kSetMonth, &JotCalendarTime::month, false},
    {kSetSeconds, &JotCalendarTime::seconds, false},
    {kSetUTCDate, &JotCalendarTime::day, true},
    {kSetUTCFullYear, &JotCalendarTime::year, true},
    {kSetUTCHours, &JotCalendarTime::hours, true},
    {kSetUTCMilliseconds, &JotCalendarTime::milliseconds, true},
    {kSetUTCMinutes, &JotCalendarTime::minutes, true},
    {kSetUTCMonth, &JotCalendarTime::month, true},
    {kSetUTCSeconds, &JotCalendarTime::seconds, true},
    {kSetYear, &JotCalendarTime::year, false},
};

JotValue* Set(JotDate& date, u32 id, int argc)
{
    const Setter* setter = nullptr;
    for (const Setter& s : kSetters)
        if (s.id == id)
            setter = &s;
    // Null tells Call that the id is no setter; an undefined value, as below, is a real answer.
    if (!setter)
        return nullptr;
    // Without an argument the date stays unchanged.
    if (argc < 1)
        return JotUndefined();
    // Works on a copy, so that the whole edited record goes through SetUtc or SetLocal and the
    // other record is recomputed once, after all fields are in.
    JotCalendarTime record = setter->utc ? date.Utc() : date.Local();
    record.*(setter->field) = IntegerArgument(0);
    // The full-year setters also take the month and the day.
    if (id == kSetFullYear || id == kSetUTCFullYear) {
        // Omitted arguments keep the month and day the record already has.
        if (argc >= 2)
            record.month = IntegerArgument(1);
        if (argc >= 3)
            record.day = IntegerArgument(2);
    }
    if (setter->utc)
        date.SetUtc(record);
    else
        date.SetLocal(record);
    return JotInteger::Create(0);
}

JotValue* Call(u32 id, JotValue* self, int argc)
{
    // Answered before the check of self, since this id needs no date.
    if (id == kUtcId)
        return JotUndefined();
    JotDate* date = ThisDate(self);
    if (!date)
        return JotUndefined();   // a Date method on anything else does nothing
    if (id == kSetTime)
        return JotInteger::Create(0);
    if (id == kToString) {
        JotNativeString text;
        JotDate::Text(date->Local(), date->Offset(), text);
        return JotString::Create(text);
    }
    // Getters come first; each of the two helpers answers null for ids it does not handle.
    if (JotValue* got = Get(*date, id))
        return got;
    if (JotValue* set = Set(*date, id, argc))
        return set;
    return JotUndefined();
}

// A native function receives self and the argument count but no id, so each id gets its own
// instance with the id compiled in.
template <u32 Id>
JotValue* Method(JotValue* self, int argc)
{
    return Call(Id, self, argc);
}

template <u32... Ids>
constexpr auto MakeFunctions(std::integer_sequence<u32, Ids...>)
{
    // Entry i is the function for id i, which lets MethodValue index with the id directly.
    return std::array<JotNativeFunctionPtr, sizeof...(Ids)>{&Method<Ids>...};
}

// Index 0 is unused; ids 1 to 37 have a function each.
constexpr auto kFunctions = MakeFunctions(std::make_integer_sequence<u32, kMethodCount + 1>{});

}   // namespace jotdate


JotDate* JotDate::Create(const s32 fields[kJotDateFieldCount])
{
    JotDate* date = new JotDate();
    date->mOffset = 0;
    // Without the callback both records keep their zero initial values, and the offset comes out
    // as 0.
    if (gJotCallbacks.GetCalendarTime) {
        gJotCallbacks.GetCalendarTime(&date->mLocal, 1);
        gJotCallbacks.GetCalendarTime(&date->mUtc, 0);
    }
    // Must come before the script's fields are applied: afterwards the local record may be years
    // away from the host's UTC record, and that distance would be taken for the time zone.
    date->mOffset = OffsetBetween(date->mLocal, date->mUtc);
    s32 JotCalendarTime::*const order[kJotDateFieldCount] = {
        &JotCalendarTime::year, &JotCalendarTime::month, &JotCalendarTime::day, &JotCalendarTime::hours,
        &JotCalendarTime::minutes, &JotCalendarTime::seconds, &JotCalendarTime::milliseconds,
    };
    // A null array leaves all the host's fields in place.
    for (u32 i = 0; fields && i < kJotDateFieldCount; ++i)
        if (fields[i] != kJotDateMissing)
            date->mLocal.*order[i] = fields[i];
    // The host's UTC record served to find the offset and is now replaced, so that it matches the
    // fields just applied.
    date->mUtc = Shift(date->mLocal, date->mOffset);
    return date;
}

JotValue* JotDate::objectMemberLookup(const JotNativeString& name)
{
    // The table is asked first, so in this lookup a Date method wins over a member of the same
    // name.
    if (const JotMemberName* entry = kJotDateNames.Lookup(name.c_str(), name.Length()))
        if (JotValue* method = MethodValue(entry->id))
            return method;
    return JotObject::objectMemberLookup(name);
}

JotValue* JotDate::MethodValue(u32 id)
{
    if (id < 1 || id > jotdate::kMethodCount)
        return nullptr;
    JotNativeFunction*& cache = jotdate::gMethods[id];
    if (!cache) {
        cache = JotNativeFunction::Create(jotdate::kFunctions[id]);
        // The lock count makes the function a root for the collector and the reference keeps it
        // from being released; CleanNativeFunctions undoes both.
        cache->SetLockCount(1);
        cache->AddRef(JOT_HERE);
    }
    return cache;
}

void JotDate::CleanNativeFunctions()
{
    for (JotNativeFunction*& cache : jotdate::gMethods)
        if (cache) {
            cache->SetLockCount(0);
            cache->Release(JOT_HERE);
            // An empty slot makes a later MethodValue create a new function instead of returning
            // the released one.
            cache = nullptr;
        }
}

bool JotDate::IsLeapYear(s32 year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

s32 JotDate::DaysInMonth(s32 month, s32 year)
{
    // Months count from 0: case 1 is February, and 3, 5, 8 and 10 are April, June, September and
    // November.
    switch (month) {
    case 1: return IsLeapYear(year) ? 29 : 28;
    case 3: case 5: case 8: case 10: return 30;
    default: return 31;
    }
}

// By anchor days: each century has an anchor weekday, each month a reference day that falls on the year's
// common weekday, and the year within its century moves that weekday on.
s32 JotDate::Weekday(s32 year, s32 month, s32 day)
{
    // A month outside 0-11 counts into the neighbouring years, so that every month has a reference day.
    s64 y64 = s64(year) + jotdate::FloorDiv(month, 12);
    const s64 m = s64(month) - jotdate::FloorDiv(month, 12) * 12;
    const s32 fullYear = jotdate::Wrap(y64);
    const s64 c = s64(fullYear) / 100;
    // Anchors repeat every four centuries, starting at 19: century 20 gives index 1 and century 18
    // gives 3. The two branches keep the index from going negative for earlier centuries.
    const s64 anchorIndex = c >= 19 ? (c - 19) % 4 : (4 - (19 - c) % 4) % 4;
    static const s64 kAnchors[4] = {3, 2, 0, 5};
    const bool leap = IsLeapYear(fullYear);
    static const s64 kReference[12] = {31, 28, 7, 4, 9, 6, 11, 8, 5, 10, 7, 12};
    // January and February fall before the leap day, so their reference day moves by one in a leap
    // year.
    const s64 d0 = m == 0 ? (leap ? 32 : 31) : m == 1 ? (leap ? 29 : 28) : kReference[m];
    s64 d = day;
    // Moves the day up by whole weeks past the reference day, so that the remainder below is not
    // negative: day 4 with reference 11 becomes 18.
    if (d < d0)
        d = d0 + 7 + ((d0 - d) / 7) * 7 - (d0 - d);
    const s64 y = s64(fullYear) % 100;
    const s64 quarter = s64(std::floor(float(y) * 0.25f));
    // For 4 July 2010, (18 - 11) % 7 = 0 and (2 + 10 + 2) % 7 = 0, so the result is 0, Sunday.
    return s32(((d - d0) % 7 + (kAnchors[anchorIndex] + y + quarter) % 7) % 7);
}

JotCalendarTime JotDate::Shift(const JotCalendarTime& from, s32 offset)
{
    // Starts zeroed, so hostWord is 0 in the result and is not carried over.
    JotCalendarTime to{};
    to.year = from.year;
    to.month = from.month;
    to.day = from.day;
    // Local hour 1 with offset 3 gives -2, which becomes 22 on the day before; hour 23 with offset
    // -2 gives 25, which becomes 1 on the day after.
    const s64 h = s64(from.hours) - s64(offset);
    if (h > 23) {
        to.hours = jotdate::Wrap(h % 24);
        to.day = jotdate::Wrap(s64(to.day) + 1);
        if (to.day > DaysInMonth(from.month, from.year)) {
            to.day = 1;
            to.month = jotdate::Wrap(s64(to.month) + 1);
            if (to.month > 11) {
                to.month = 0;
                to.year = jotdate::Wrap(s64(to.year) + 1);
            }
        }
    } else if (h < 0) {
        to.hours = jotdate::Wrap(h + 24);
        to.day = jotdate::Wrap(s64(to.day) - 1);
        if (to.day < 1) {
            to.month = jotdate::Wrap(s64(to.month) - 1);
            if (to.month < 0) {
                to.month = 11;
                to.year = jotdate::Wrap(s64(to.year) - 1);
            }
            // Has to follow the month and year steps, since it needs the length of the month being
            // entered: going back from 1 March 2000 gives 29 February.
            to.day = DaysInMonth(to.month, to.year);
        }
    } else {
        to.hours = s32(h);
    }
    // The offset is in whole hours, so the smaller fields pass through unchanged.
    to.minutes = from.minutes;
    to.seconds = from.seconds;
    to.milliseconds = from.milliseconds;
    return to;
}

// From the full dates: comparing only the days of the month would take the last day of a month against the
// first of the next for a day behind.
s32 JotDate::OffsetBetween(const JotCalendarTime& local, const JotCalendarTime& utc)
{
    // Local 1 March 01:00 against UTC 28 February 23:00 in 2010 gives 1 * 24 + (1 - 23) = 2.
    const s64 hours = (jotdate::DayNumber(local) - jotdate::DayNumber(utc)) * 24 + (s64(local.hours) - s64(utc.hours));
    constexpr s64 kLimit = 0x7FFFFFFF / 60;   // getTimezoneOffset stays a 32-bit minute count
    return s32(hours > kLimit ? kLimit : hours < -kLimit ? -kLimit : hours);
}

void JotDate::Text(const JotCalendarTime& local, s32 offset, JotNativeString& out)
{
    const s32 weekday = Weekday(local.year, local.month, local.day);
    // Names outside the tables print empty.
    const char* weekdayName = weekday >= 0 && weekday < 7 ? jotdate::kWeekdayNames[weekday] : "";
    const char* monthName = local.month >= 0 && local.month < 12 ? jotdate::kMonthNames[local.month] : "";
    // The sign is printed separately, so the digits come from the magnitude: -5 prints as
    // GMT-0500.
    const s64 hours = offset < 0 ? -s64(offset) : s64(offset);
    out.Format("%s %s %d %02d:%02d:%02d GMT%s%02lld00 %d", weekdayName, monthName, local.day, local.hours,
               local.minutes, local.seconds, offset < 0 ? "-" : "+", static_cast<long long>(hours), local.year);
}

void JotDate::SetLocal(const JotCalendarTime& local)
{
    mLocal = local;
    mUtc = Shift(mLocal, mOffset);
}

void JotDate::SetUtc(const JotCalendarTime& utc)
{
    mUtc = utc;
    // Shift subtracts its offset, so the negated one adds it: UTC hour 8 with offset 2 gives local
    // hour 10.
    mLocal = Shift(mUtc, -mOffset);
}

void JotDate::ClassText(JotNativeString& out) const { Text(mLocal, mOffset, out); }
