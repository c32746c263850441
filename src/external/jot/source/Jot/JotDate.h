// The script Date (type 29): the calendar time the host reports, kept as two broken-down records, one local
// and one UTC, read once from the host when the object is made, and the hour offset between them. A Date
// never advances by itself: every getter reads a field, every setter writes one and recomputes the other
// record by shifting hours. Fields are stored as given (a setter does not normalise them); only the shift
// carries an hour over a day, month or year end.
#pragma once

#include "JotObject/JotObject.h"

// The calendar record the host's GetCalendarTime fills: eight 32-bit words in host order. The third word
// after the hours is the host's own; the player never reads it.
struct JotCalendarTime {
    s32 seconds;
    s32 minutes;
    s32 hours;
    s32 hostWord;
    s32 day;            // 1-31
    s32 month;          // 0-11
    s32 year;           // full year
    s32 milliseconds;
};
static_assert(sizeof(JotCalendarTime) == 32);

// The fields a Date is made from, in argument order; kJotDateMissing keeps the host's field.
constexpr u32 kJotDateFieldCount = 7;
constexpr s32 kJotDateMissing = -1;

class JotDate final : public JotObject {
public:
    // Reads the local and then the UTC record from the host (both zero when it writes nothing), finds the
    // offset from them, applies the fields that are not kJotDateMissing (year, month, day, hours, minutes,
    // seconds, milliseconds) to the local record and shifts it into the UTC record.
    static JotDate* Create(const s32 fields[kJotDateFieldCount]);

    const JotCalendarTime& Local() const { return mLocal; }
    const JotCalendarTime& Utc() const { return mUtc; }
    s32     Offset() const { return mOffset; }

    // The Date table's names answer their cached methods; other names are left to the generic lookup.
    JotValue* objectMemberLookup(const JotNativeString& name) override;

    // Releases the cached method values (player shutdown).
    static void CleanNativeFunctions();
    // The method value of a Date-table id (made on first use, kept until shutdown); null for no such id.
    static JotValue* MethodValue(u32 id);

    // The calendar helpers.
    static bool IsLeapYear(s32 year);
    static s32  DaysInMonth(s32 month, s32 year);    // months outside 0-11 have 31 days
    static s32  Weekday(s32 year, s32 month, s32 day);
    // The record `offset` hours before `from` (UTC from local with the offset; local from UTC with -offset).
    static JotCalendarTime Shift(const JotCalendarTime& from, s32 offset);
    // Local hours minus UTC hours, from the full dates and hours of the two records.
    static s32  OffsetBetween(const JotCalendarTime& local, const JotCalendarTime& utc);
    // "Sun Jly 4 09:08:07 GMT+0000 2010": weekday, month, day, time, offset and year of the local record.
    static void Text(const JotCalendarTime& local, s32 offset, JotNativeString& out);

    // A setter's write: the record as given, and the other one shifted from it.
    void    SetLocal(const JotCalendarTime& local);
    void    SetUtc(const JotCalendarTime& utc);

protected:
    void    ClassText(JotNativeString& out) const override;   // the Date text

private:
    JotDate() : JotObject(kJotTypeDate, 8) {}

    JotCalendarTime mLocal{};
    JotCalendarTime mUtc{};
    s32             mOffset = 0;
};
