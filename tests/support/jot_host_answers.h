// The player's host answers for the script library's tests: the calendar, the stage size, the byte counts,
// LoadVars requests, the variable text a load answers with, and sound commands. By default it answers as the
// game's host does (the calendar left as the caller put it, a 640 x 448 stage, byte counts 0, requests
// taken and nothing loaded); a test can tell it to fill the calendar records, to answer a load with a text
// and to count bytes. Every request is kept. Include it only in test programs that link the player.
#pragma once

#include <string>
#include <vector>

#include "Jot.h"
#include "JotDate.h"
#include "JotString.h"

namespace jothost {

struct LoadVarsCall {
    std::string url, target, method, members;
    int         sendAndLoad;
};
struct SoundCall {
    u32         sound;
    std::string exportName;   // "(null)" when none was given
};

struct Answers {
    bool            fillCalendar = false;
    JotCalendarTime local{};
    JotCalendarTime utc{};
    int             calendarCalls = 0;
    float           stageWidth = 640.0f;
    float           stageHeight = 448.0f;
    int             bytesTotal = 0;
    int             bytesLoaded = 0;
    std::vector<std::pair<std::string, int>> byteQueries;   // (movie or "(null)", selector)
    bool            answerLoads = false;
    std::string     variableText;                          // what a load answers when answerLoads
    std::vector<std::string> loadUrls;                     // "(none)" for a load without a URL
    std::vector<LoadVarsCall> requests;
    std::vector<SoundCall>    sounds;
};

inline Answers& TheAnswers()
{
    static Answers answers;
    return answers;
}

inline void GetCalendarTime(JotCalendarTime* fields, int local)
{
    ++TheAnswers().calendarCalls;
    if (TheAnswers().fillCalendar)
        *fields = local ? TheAnswers().local : TheAnswers().utc;
}
inline float StageWidth() { return TheAnswers().stageWidth; }
inline float StageHeight() { return TheAnswers().stageHeight; }
inline int   BytesTotal(const char* movie, int selector)
{
    TheAnswers().byteQueries.push_back({movie ? movie : "(null)", selector});
    return TheAnswers().bytesTotal;
}
inline int BytesLoaded(const char* movie, int selector)
{
    TheAnswers().byteQueries.push_back({movie ? movie : "(null)", selector});
    return TheAnswers().bytesLoaded;
}
inline void LoadVarsRequest(const char* url, const char* target, const char* method, const char* members, int mode)
{
    TheAnswers().requests.push_back({url, target, method, members, mode});
}
inline JotValue* Answer()
{
    return TheAnswers().answerLoads ? JotString::Create(TheAnswers().variableText.c_str()) : nullptr;
}
inline JotValue* LoadVariablesQuery(const char* url, JotValue*, JotValue*, const JotNativeString*)
{
    TheAnswers().loadUrls.push_back(url ? url : "(null)");
    return Answer();
}
inline JotValue* LoadVariablesEmpty(JotActionInterpreter*, JotValue*, JotValue*)
{
    TheAnswers().loadUrls.push_back("(none)");
    return Answer();
}
inline int SoundCommand(u32 sound, const char* exportName)
{
    TheAnswers().sounds.push_back({sound, exportName ? exportName : "(null)"});
    return 0;
}

// A fresh record and the slots in the callback table (after jot_test_host.h's Install).
inline void Install()
{
    TheAnswers() = Answers();
    gJotCallbacks.GetCalendarTime = GetCalendarTime;
    gJotCallbacks.GetStageWidth = StageWidth;
    gJotCallbacks.GetStageHeight = StageHeight;
    gJotCallbacks.GetBytesTotal = BytesTotal;
    gJotCallbacks.GetBytesLoaded = BytesLoaded;
    gJotCallbacks.LoadVarsRequest = LoadVarsRequest;
    gJotCallbacks.LoadVariablesQuery = LoadVariablesQuery;
    gJotCallbacks.LoadVariablesEmpty = LoadVariablesEmpty;
    gJotCallbacks.SoundCommand = SoundCommand;
}

// A calendar record from its fields in reading order.
inline JotCalendarTime Calendar(s32 year, s32 month, s32 day, s32 hours, s32 minutes = 0, s32 seconds = 0,
                                s32 milliseconds = 0)
{
    JotCalendarTime record{};
    record.year = year;
    record.month = month;
    record.day = day;
    record.hours = hours;
    record.minutes = minutes;
    record.seconds = seconds;
    record.milliseconds = milliseconds;
    return record;
}

}   // namespace jothost
