// Built-in member names: every table gives exactly its names' ids and rejects every other name (letter-case
// variants, names one byte outside its length range, names whose hash meets an empty slot, other tables'
// names).
#include "JotMemberNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace jotmembernames_test {

// The lists as the class descriptions give them: "name:id" separated by spaces.
const char* const kMovieClipList =
    "_x:1 _y:2 _xscale:3 _yscale:4 _currentframe:5 _totalframes:6 _alpha:7 _visible:8 _width:9 _height:10 "
    "_rotation:11 _target:12 _framesloaded:13 _name:14 _droptarget:15 _url:16 _highquality:17 "
    "_focusrect:18 _soundbuftime:19 _quality:20 _xmouse:21 _ymouse:22 extern:23 setInterval:24 "
    "clearInterval:25 isNaN:26 unescape:27 escape:28 Boolean:29 attachMovie:100 duplicateMovieClip:101 "
    "getURL:102 gotoAndPlay:103 gotoAndStop:104 loadMovie:105 loadVariables:106 play:107 prevFrame:108 "
    "removeMovieClip:109 stop:110 getBytesLoaded:111 getBytesTotal:112 nextFrame:113 createTextField:114 "
    "getDepth:115 createEmptyMovieClip:116 getBounds:117 hitTest:118 removeTextField:119 swapDepths:120 "
    "unloadMovie:121 setMask:122 getNewTextFormat:123 getTextFormat:124 setTextFormat:125 startDrag:126 "
    "localToGlobal:127 onData:200 onDragOut:201 onDragOver:202 onEnterFrame:203 onKeyDown:204 onKeyUp:205 "
    "onKillFocus:206 onLoad:207 onMouseDown:208 onMouseMove:209 onMouseUp:210 onPress:211 onRelease:212 "
    "onReleaseOutside:213 onRollOut:214 onRollOver:215 onSetFocus:216 onUnload:217 onMouseWheel:218";
// Ids need not be contiguous: this list jumps from 4 to 100, so the lookup tests compare each id
// with the one written here, not with a position. The two "width"-sized names (5 bytes) and
// "removeListener" (14 bytes) give the length range that Tables() expects.
const char* const kStageList =
    "align:1 height:2 width:3 scaleMode:4 addListener:100 removeListener:101";
// Two runs of ids, 1 to 16 and 100 to 112, add up to the 29 names that Tables() expects. Pieces of
// a split literal must keep the space at their end, because Parse() needs one space between
// entries.
const char* const kXmlList =
    "appendChild:1 attributes:2 childNodes:3 cloneNode:4 firstChild:5 hasChildNodes:6 insertBefore:7 "
    "lastChild:8 nextSibling:9 nodeName:10 nodeType:11 nodeValue:12 parentNode:13 previousSibling:14 "
    "removeNode:15 toString:16 contentType:100 createElement:101 createTextNode:102 docTypeDecl:103 "
    "getBytesTotal:104 getBytesLoaded:105 ignoreWhite:106 load:107 loaded:108 parseXml:109 send:110 "
    "sendAndLoad:111 status:112";
const char* const kArrayList =
    "length:1 concat:2 join:3 pop:4 push:5 shift:6 unshift:7 reverse:8 sort:9 splice:10 slice:11 "
    "sortOn:12 toString:13";
const char* const kStringList =
    "length:1 charAt:2 charCodeAt:3 concat:4 fromCharCode:5 indexOf:6 lastIndexOf:7 slice:8 split:9 "
    "substr:10 substring:11 toLowerCase:12 toUpperCase:13";
const char* const kSoundList =
    "attachSound:1 start:2 stop:3";
const char* const kTextFormatList =
    "align:1 blockIndent:2 bold:3 bullet:4 color:5 font:6 indent:7 italic:8 leading:9 leftMargin:10 "
    "rightMargin:11 tabStops:12 target:13 size:14 underline:15 url:16";
const char* const kTextFieldList =
    "autoSize:1 background:2 backgroundColor:3 border:4 borderColor:5 hscroll:6 length:7 maxChars:8 "
    "maxscroll:9 multiline:10 scroll:11 text:12 textColor:13 textHeight:14 textWidth:15 type:16 "
    "variable:17 wordWrap:18 _height:19 _width:20 mouseWheelEnabled:21";
// "UTC" is the one name of 3 bytes and sets the table's lower length limit; "setUTCMilliseconds"
// with 18 bytes sets the upper one.
const char* const kDateList =
    "getDate:1 getDay:2 getFullYear:3 getHours:4 getMilliseconds:5 getMinutes:6 getMonth:7 getSeconds:8 "
    "getTime:9 getTimezoneOffset:10 getUTCDate:11 getUTCDay:12 getUTCFullYear:13 getUTCHours:14 "
    "getUTCMilliseconds:15 getUTCMinutes:16 getUTCMonth:17 getUTCSeconds:18 getYear:19 setDate:20 "
    "setFullYear:21 setHours:22 setMilliseconds:23 setMinutes:24 setMonth:25 setSeconds:26 setTime:27 "
    "setUTCDate:28 setUTCFullYear:29 setUTCHours:30 setUTCMilliseconds:31 setUTCMinutes:32 setUTCMonth:33 "
    "setUTCSeconds:34 setYear:35 toString:36 UTC:37";
const char* const kMathList =
    "sin:1 cos:2 atan2:3 round:4 min:5 max:6 abs:7 acos:8 asin:9 atan:10 ceil:11 exp:12 floor:13 log:14 "
    "pow:15 random:16 sqrt:17 tan:18";
// 18 key names with ids 1 to 18, then 8 methods from id 100 on, make the expected 26.
const char* const kKeyList =
    "BACKSPACE:1 CAPSLOCK:2 CONTROL:3 DELETEKEY:4 DOWN:5 END:6 ENTER:7 ESCAPED:8 HOME:9 INSERT:10 LEFT:11 "
    "PGDN:12 PGUP:13 RIGHT:14 SHIFT:15 SPACE:16 TAB:17 UP:18 isDown:100 isToggled:101 getCode:102 "
    "getController:103 addListener:104 removeListener:105 getAnalogStickInfo:106 getAscii:107";
const char* const kLoadVarsList =
    "load:1 send:2 sendAndLoad:3 getBytesTotal:4 getBytesLoaded:5 loaded:6 toString:7 contentType:8";

// The twelve fixed names plus the 25 levels of the loop make the 37 entries that Tables() states
// for this table.
std::string GlobalList()
{
    std::string list = "_target:1 this:2 _root:3 Key:4 Math:5 _parent:6 extern:7 super:8 _global:9 Mouse:10 "
                       "String:11 Stage:12";
    // Both ends count: level 0 becomes "_level0:100" and level 24 becomes "_level24:124". The
    // space goes in front of each added entry, so the text ends without one.
    for (int level = 0; level <= 24; ++level)
        list += " _level" + std::to_string(level) + ":" + std::to_string(100 + level);
    return list;
}

// Walks the text from space to space and keeps the list's order. For "_x:1 _y:2" the first item is
// bytes 0 to 3 and the next search starts at 5; there no space is left, so the item runs to the
// end at 9 and the loop stops with `at` at 10. Two spaces in a row would give an empty item, on
// which std::stoul throws.
std::vector<std::pair<std::string, u32>> Parse(const std::string& list)
{
    std::vector<std::pair<std::string, u32>> entries;
    size_t at = 0;
    while (at < list.size()) {
        size_t end = list.find(' ', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string item = list.substr(at, end - at);
        // Everything before the last colon is the name, everything behind it the decimal id:
        // "charAt:2" gives "charAt" and 2.
        const size_t colon = item.rfind(':');
        entries.emplace_back(item.substr(0, colon), u32(std::stoul(item.substr(colon + 1))));
        at = end + 1;
    }
    return entries;
}

// What one table must look like. The count and the two lengths are written out by hand, not
// derived from the list, so a slip in the list shows up as well as one in the table.
struct TableCase {
    const char*         label;
    const JotNameTable* table;
    // Owns its text, since GlobalList() builds its list at run time and returns a temporary; a
    // plain pointer into it would dangle.
    std::string         list;
    u32                 count;
    u32                 minLength;
    u32                 maxLength;
};

// Each row gives label, table, list, count, shortest length and longest length. When a name is
// added to a list, the count changes with it, and the lengths do if the name is a new shortest or
// longest one.
std::vector<TableCase> Tables()
{
    return {
        {"Array", &kJotArrayNames, kArrayList, 13, 3, 8},
        {"TextField", &kJotTextFieldNames, kTextFieldList, 21, 4, 17},
        {"Date", &kJotDateNames, kDateList, 37, 3, 18},
        {"Key", &kJotKeyNames, kKeyList, 26, 2, 18},
        {"Math", &kJotMathNames, kMathList, 18, 3, 6},
        {"LoadVars", &kJotLoadVarsNames, kLoadVarsList, 8, 4, 14},
        {"Sound", &kJotSoundNames, kSoundList, 3, 4, 11},
        {"MovieClip", &kJotMovieClipNames, kMovieClipList, 76, 2, 20},
        {"Stage", &kJotStageNames, kStageList, 6, 5, 14},
        {"String", &kJotStringNames, kStringList, 13, 5, 12},
        {"TextFormat", &kJotTextFormatNames, kTextFormatList, 16, 3, 11},
        {"global names", &kJotGlobalNames, GlobalList(), 37, 3, 8},
        {"XML", &kJotXmlNames, kXmlList, 29, 4, 15},
    };
}

// Turns a failed lookup into id 0. That is unambiguous because the lists start their ids at 1, so
// the tests can write 0 for "not a member".
u32 IdOf(const JotNameTable& table, const std::string& name)
{
    const JotMemberName* entry = table.Lookup(name.data(), u32(name.size()));
    return entry ? entry->id : 0;
}

// Checks the table from both sides: the equal count together with a hit for each listed name
// leaves no room for an extra entry, as long as the list holds no name twice.
TEST(JotMemberNames, EveryTableGivesExactlyItsNamesIds)
{
    for (const TableCase& t : Tables()) {
        SCOPED_TRACE(t.label);
        const auto entries = Parse(t.list);
        // Stops here if the list itself has the wrong number of entries, since the comparisons
        // below would then blame the table.
        ASSERT_EQ(entries.size(), t.count);
        EXPECT_EQ(t.table->Count(), t.count);
        EXPECT_EQ(t.table->MinLength(), t.minLength);
        EXPECT_EQ(t.table->MaxLength(), t.maxLength);
        // Starting values beyond both ends, so that the first name replaces them: 1000 is longer
        // than any listed name.
        u32 shortest = 1000, longest = 0;
        for (const auto& [name, id] : entries) {
            EXPECT_EQ(IdOf(*t.table, name), id) << name;
            // The overload without a length, which takes a NUL-terminated name, has to find the
            // same entry as the one used by IdOf().
            const JotMemberName* entry = t.table->Lookup(name.c_str());
            ASSERT_NE(entry, nullptr) << name;
            EXPECT_STREQ(entry->name, name.c_str());
            shortest = std::min<u32>(shortest, u32(name.size()));
            longest = std::max<u32>(longest, u32(name.size()));
        }
        // The range is the tightest one: its ends are lengths of names.
        EXPECT_EQ(shortest, t.minLength);
        EXPECT_EQ(longest, t.maxLength);
    }
}

TEST(JotMemberNames, LetterCaseVariantsAreNoMembers)
{
    for (const TableCase& t : Tables()) {
        SCOPED_TRACE(t.label);
        // A variant can be a listed name, most often the name itself: "length" in lower case is
        // still "length". The set lets the check below skip those.
        std::set<std::string> names;
        for (const auto& [name, id] : Parse(t.list))
            names.insert(name);
        for (const std::string& name : names) {
            std::string upper = name, lower = name, flipped = name;
            // The cast to u8 comes first because std::toupper is undefined for a negative char.
            // The same holds for the loops below.
            for (char& c : upper)
                c = char(std::toupper(u8(c)));
            for (char& c : lower)
                c = char(std::tolower(u8(c)));
            // Swaps the case of each letter, which gives a third spelling for mixed names:
            // "toString" becomes "TOsTRING", next to "TOSTRING" and "tostring".
            for (char& c : flipped)
                c = std::isupper(u8(c)) ? char(std::tolower(u8(c))) : char(std::toupper(u8(c)));
            for (const std::string& variant : {upper, lower, flipped}) {
                if (!names.count(variant)) {
                    EXPECT_EQ(t.table->Lookup(variant.c_str()), nullptr) << variant;
                }
            }
        }
    }
    EXPECT_EQ(IdOf(kJotMovieClipNames, "_x"), 1u);
    EXPECT_EQ(IdOf(kJotMovieClipNames, "_X"), 0u);
}

TEST(JotMemberNames, NamesOneByteOutsideTheLengthRangeAreRejected)
{
    for (const TableCase& t : Tables()) {
        SCOPED_TRACE(t.label);
        for (const auto& [name, id] : Parse(t.list)) {
            // Only a name of the shortest length falls below the range when it loses a byte: "pop"
            // of the Array table becomes "po", 2 bytes against a minimum of 3.
            if (name.size() == t.minLength) {
                const std::string shorter = name.substr(0, name.size() - 1);
                EXPECT_EQ(t.table->Lookup(shorter.c_str()), nullptr) << shorter;
            }
            if (name.size() == t.maxLength) {
                // Doubling the last byte keeps the listed name as a prefix, so "toStringg" must
                // fail although its first 8 bytes are an Array member.
                const std::string longer = name + name.back();
                EXPECT_EQ(t.table->Lookup(longer.c_str()), nullptr) << longer;
            }
        }
        // A name's own bytes with a length outside the range never match, whatever the bytes.
        const std::string first = Parse(t.list).front().first;
        // Every table's minimum is at least 2, so the subtraction stays above 0, and the first
        // name is at least as long as the minimum, so the bytes read are its own.
        EXPECT_EQ(t.table->Lookup(first.c_str(), t.minLength - 1), nullptr);
        EXPECT_EQ(t.table->Lookup(first.c_str(), 0), nullptr);
    }
}

TEST(JotMemberNames, NamesWhoseHashMeetsAnEmptySlotAreRejected)
{
    for (const TableCase& t : Tables()) {
        SCOPED_TRACE(t.label);
        int emptyHomes = 0;
        // The multiplier spreads the digits: the probes run from "q0" to "q3159681". No list holds
        // a name beginning with "q", so a probe cannot be a member by accident.
        for (int i = 0; i < 400; ++i) {
            std::string name = "q" + std::to_string(i * 7919);
            // Cuts or pads the probe into the table's length range. Outside it the name would have
            // to be refused for its length, which shows nothing about the slot. With lengths 4 to
            // 15, "q0" becomes "q0qq"; with at most 6, "q3159681" becomes "q31596".
            name.resize(std::max<size_t>(t.minLength, std::min<size_t>(name.size(), t.maxLength)), 'q');
            if (!t.table->HomeSlotEmpty(name.data(), u32(name.size())))
                continue;
            ++emptyHomes;
            EXPECT_EQ(t.table->Lookup(name.c_str()), nullptr) << name;
        }
        // Without this the test would pass even if the condition above skipped every probe.
        EXPECT_GT(emptyHomes, 0);   // the probe names did reach empty slots
    }
}

TEST(JotMemberNames, OtherTablesNamesAreRejectedUnlessListedHereToo)
{
    const auto tables = Tables();
    for (const TableCase& t : tables) {
        SCOPED_TRACE(t.label);
        std::set<std::string> own;
        for (const auto& [name, id] : Parse(t.list))
            own.insert(name);
        for (const TableCase& other : tables) {
            for (const auto& [name, id] : Parse(other.list)) {
                // Shared names are legitimate hits: "toString" is in the Array, Date, XML and
                // LoadVars lists. This also skips the round in which a table meets its own list.
                if (!own.count(name)) {
                    EXPECT_EQ(t.table->Lookup(name.c_str()), nullptr) << name << " of " << other.label;
                }
            }
        }
    }
}

TEST(JotMemberNames, NamedCasesOfTheDescriptions)
{
    EXPECT_EQ(IdOf(kJotMovieClipNames, "onMouseWheel"), 218u);
    // The static lookup must answer with the id of the movie clip list.
    EXPECT_EQ(JotMemberNames::Lookup("onEnterFrame", 12)->id, 203u);
    EXPECT_EQ(IdOf(kJotStringNames, "toLowerCase"), 12u);
    EXPECT_EQ(IdOf(kJotStringNames, "toUpperCase"), 13u);
    EXPECT_EQ(IdOf(kJotXmlNames, "parseXml"), 109u);
    // Same length as "parseXml", so the length range cannot refuse it; the bytes have to be
    // compared exactly.
    EXPECT_EQ(IdOf(kJotXmlNames, "parseXML"), 0u);
    EXPECT_EQ(IdOf(kJotXmlNames, "ParseXml"), 0u);
    EXPECT_EQ(IdOf(kJotGlobalNames, "_level24"), 124u);
    // One past the last level, and as long as "_level24", so it gets through the length range too.
    EXPECT_EQ(IdOf(kJotGlobalNames, "_level25"), 0u);
    EXPECT_EQ(IdOf(kJotGlobalNames, "MOUSE"), 0u);
    // A name given with its length stops there: the bytes behind it do not count.
    EXPECT_EQ(kJotArrayNames.Lookup("popcorn", 3)->id, 4u);
}

} // namespace jotmembernames_test
