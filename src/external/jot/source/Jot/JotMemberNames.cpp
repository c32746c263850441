// Built-in member names (see JotMemberNames.h).
//
// Each table is built by the compiler from its list of names and ids: an open-addressed slot array of at
// least twice as many slots as names, indexed by a hash of the name's bytes, probing forward. The build stops
// the compilation when two names or two ids of a table are equal or when a name lies outside the table's
// length range.
#include "JotMemberNames.h"

#include <array>
#include <cstring>

namespace {

// Turns lists of script member names into lookup tables at compile time and answers name queries
// at run time. JotBuildNames validates a list and places each entry's number in a slot array, and
// JotView wraps list and slots in a JotNameTable that holds pointers to both. Lookup then repeats
// the builder's walk: same hash, same mask, same step to the next slot. The two sides must stay in
// step, since a change to the hash or the probing on one side alone would make names unfindable.
// Nothing is allocated, and the tables are constant once built.
constexpr u32 JotNameLength(const char* s)
{
    u32 n = 0;
    while (s[n])
        ++n;
    return n;
}

// Stops at the first difference or at the end of `a`, so the last comparison is true just when
// both strings end together. For "background" and "backgroundColor" it stops at index 10, where 0
// differs from 'C', and returns false.
constexpr bool JotNameEquals(const char* a, const char* b)
{
    u32 i = 0;
    for (; a[i] && a[i] == b[i]; ++i) {
    }
    return a[i] == b[i];
}

// Doubles from 1, so the result is a power of two and `count - 1` can serve as a bit mask in place
// of a division. For 13 names it needs at least 26 and returns 32; for 76 names it needs 152 and
// returns 256.
constexpr u32 JotSlotCountFor(u32 names)
{
    u32 n = 1;
    while (n < names * 2)
        n <<= 1;
    return n;
}

// One byte per slot, zeroed at the start because 0 marks an empty slot. The size depends on N
// alone, so lists of equal length share one type.
template <u32 N>
struct JotBuiltNames {
    static constexpr u32 kSlots = JotSlotCountFor(N);
    std::array<u8, kSlots> slots{};
};

// Entries are inserted in list order, so on a collision the earlier one gets the slot nearer its
// home. List order thus affects probe lengths but not which names are found.
template <u32 N>
constexpr JotBuiltNames<N> JotBuildNames(const JotMemberName (&entries)[N], u32 minLength, u32 maxLength)
{
    // A slot byte holds the entry index plus 1, and 0 is taken for empty, so the numbering has to
    // fit in a u8.
    static_assert(N < 255);
    JotBuiltNames<N> built{};
    constexpr u32 mask = JotBuiltNames<N>::kSlots - 1;
    for (u32 i = 0; i < N; ++i) {
        const u32 length = JotNameLength(entries[i].name);
        // A throw reached during constant evaluation is a compile error, which is how a bad list
        // is reported; none of these throws can happen at run time. A name outside the range has
        // to be refused here because Lookup would turn it away before probing.
        if (length < minLength || length > maxLength)
            throw "a name lies outside its table's length range";
        // Compares each entry with all earlier ones. The quadratic cost falls on the compiler, not
        // on the running player.
        for (u32 j = 0; j < i; ++j)
            if (JotNameEquals(entries[i].name, entries[j].name) || entries[i].id == entries[j].id)
                throw "a name or an id appears twice in one table";
        u32 s = JotNameTable::Hash(entries[i].name, length) & mask;
        // Ends because at least half of the slots stay empty. The mask wraps the walk: in a table
        // of 32 slots, the slot after 31 is 0.
        while (built.slots[s] != 0)
            s = (s + 1) & mask;
        // Stores the list position, not the member id, so ids may have gaps and exceed 255 without
        // affecting the slots.
        built.slots[s] = u8(i + 1);
    }
    return built;
}

// ---- The lists ----------------------------------------------------------------------------------------------

constexpr JotMemberName kJotArrayList[] = {
    {"length", 1}, {"concat", 2}, {"join", 3}, {"pop", 4}, {"push", 5}, {"shift", 6}, {"unshift", 7},
    {"reverse", 8}, {"sort", 9}, {"splice", 10}, {"slice", 11}, {"sortOn", 12}, {"toString", 13},
};

// Matching is by exact bytes, so the spelling here is the one scripts must use: "maxscroll" is
// found, "maxScroll" is not.
constexpr JotMemberName kJotTextFieldList[] = {
    {"autoSize", 1}, {"background", 2}, {"backgroundColor", 3}, {"border", 4}, {"borderColor", 5},
    {"hscroll", 6}, {"length", 7}, {"maxChars", 8}, {"maxscroll", 9}, {"multiline", 10}, {"scroll", 11},
    {"text", 12}, {"textColor", 13}, {"textHeight", 14}, {"textWidth", 15}, {"type", 16}, {"variable", 17},
    {"wordWrap", 18}, {"_height", 19}, {"_width", 20}, {"mouseWheelEnabled", 21},
};

constexpr JotMemberName kJotDateList[] = {
    {"getDate", 1}, {"getDay", 2}, {"getFullYear", 3}, {"getHours", 4}, {"getMilliseconds", 5},
    {"getMinutes", 6}, {"getMonth", 7}, {"getSeconds", 8}, {"getTime", 9}, {"getTimezoneOffset", 10},
    {"getUTCDate", 11}, {"getUTCDay", 12}, {"getUTCFullYear", 13}, {"getUTCHours", 14},
    {"getUTCMilliseconds", 15}, {"getUTCMinutes", 16}, {"getUTCMonth", 17}, {"getUTCSeconds", 18},
    {"getYear", 19}, {"setDate", 20}, {"setFullYear", 21}, {"setHours", 22}, {"setMilliseconds", 23},
    {"setMinutes", 24}, {"setMonth", 25}, {"setSeconds", 26}, {"setTime", 27}, {"setUTCDate", 28},
    {"setUTCFullYear", 29}, {"setUTCHours", 30}, {"setUTCMilliseconds", 31}, {"setUTCMinutes", 32},
    {"setUTCMonth", 33}, {"setUTCSeconds", 34}, {"setYear", 35}, {"toString", 36}, {"UTC", 37},
};

// Key constants take ids from 1 and the methods start at 100, which leaves room to add constants
// without renumbering the methods.
constexpr JotMemberName kJotKeyList[] = {
    {"BACKSPACE", 1}, {"CAPSLOCK", 2}, {"CONTROL", 3}, {"DELETEKEY", 4}, {"DOWN", 5}, {"END", 6},
    {"ENTER", 7}, {"ESCAPED", 8}, {"HOME", 9}, {"INSERT", 10}, {"LEFT", 11}, {"PGDN", 12}, {"PGUP", 13},
    {"RIGHT", 14}, {"SHIFT", 15}, {"SPACE", 16}, {"TAB", 17}, {"UP", 18},
    {"isDown", 100}, {"isToggled", 101}, {"getCode", 102}, {"getController", 103}, {"addListener", 104},
    {"removeListener", 105}, {"getAnalogStickInfo", 106}, {"getAscii", 107},
};

constexpr JotMemberName kJotMathList[] = {
    {"sin", 1}, {"cos", 2}, {"atan2", 3}, {"round", 4}, {"min", 5}, {"max", 6}, {"abs", 7}, {"acos", 8},
    {"asin", 9}, {"atan", 10}, {"ceil", 11}, {"exp", 12}, {"floor", 13}, {"log", 14}, {"pow", 15},
    {"random", 16}, {"sqrt", 17}, {"tan", 18},
};

constexpr JotMemberName kJotLoadVarsList[] = {
    {"load", 1}, {"send", 2}, {"sendAndLoad", 3}, {"getBytesTotal", 4}, {"getBytesLoaded", 5},
    {"loaded", 6}, {"toString", 7}, {"contentType", 8},
};

constexpr JotMemberName kJotSoundList[] = {
    {"attachSound", 1}, {"start", 2}, {"stop", 3},
};

// The ids from 200 to 218 are also spelled out in JotMovieClipMemberId, for example 203 for
// "onEnterFrame" and 218 for "onMouseWheel". The build checks that ids are distinct but not that
// they agree with that enum, so change both together.
constexpr JotMemberName kJotMovieClipList[] = {
    {"_x", 1}, {"_y", 2}, {"_xscale", 3}, {"_yscale", 4}, {"_currentframe", 5}, {"_totalframes", 6},
    {"_alpha", 7}, {"_visible", 8}, {"_width", 9}, {"_height", 10}, {"_rotation", 11}, {"_target", 12},
    {"_framesloaded", 13}, {"_name", 14}, {"_droptarget", 15}, {"_url", 16}, {"_highquality", 17},
    {"_focusrect", 18}, {"_soundbuftime", 19}, {"_quality", 20}, {"_xmouse", 21}, {"_ymouse", 22},
    {"extern", 23}, {"setInterval", 24}, {"clearInterval", 25}, {"isNaN", 26}, {"unescape", 27},
    {"escape", 28}, {"Boolean", 29},
    {"attachMovie", 100}, {"duplicateMovieClip", 101}, {"getURL", 102}, {"gotoAndPlay", 103},
    {"gotoAndStop", 104}, {"loadMovie", 105}, {"loadVariables", 106}, {"play", 107}, {"prevFrame", 108},
    {"removeMovieClip", 109}, {"stop", 110}, {"getBytesLoaded", 111}, {"getBytesTotal", 112},
    {"nextFrame", 113}, {"createTextField", 114}, {"getDepth", 115}, {"createEmptyMovieClip", 116},
    {"getBounds", 117}, {"hitTest", 118}, {"removeTextField", 119}, {"swapDepths", 120}, {"unloadMovie", 121},
    {"setMask", 122}, {"getNewTextFormat", 123}, {"getTextFormat", 124}, {"setTextFormat", 125},
    {"startDrag", 126}, {"localToGlobal", 127},
    {"onData", 200}, {"onDragOut", 201}, {"onDragOver", 202}, {"onEnterFrame", 203}, {"onKeyDown", 204},
    {"onKeyUp", 205}, {"onKillFocus", 206}, {"onLoad", 207}, {"onMouseDown", 208}, {"onMouseMove", 209},
    {"onMouseUp", 210}, {"onPress", 211}, {"onRelease", 212}, {"onReleaseOutside", 213}, {"onRollOut", 214},
    {"onRollOver", 215}, {"onSetFocus", 216}, {"onUnload", 217}, {"onMouseWheel", 218},
};

// Ids are unique within one table only: "addListener" is 100 here and 104 in the key list. An id
// means nothing without the table it came from.
constexpr JotMemberName kJotStageList[] = {
    {"align", 1}, {"height", 2}, {"width", 3}, {"scaleMode", 4}, {"addListener", 100}, {"removeListener", 101},
};

constexpr JotMemberName kJotStringList[] = {
    {"length", 1}, {"charAt", 2}, {"charCodeAt", 3}, {"concat", 4}, {"fromCharCode", 5}, {"indexOf", 6},
    {"lastIndexOf", 7}, {"slice", 8}, {"split", 9}, {"substr", 10}, {"substring", 11}, {"toLowerCase", 12},
    {"toUpperCase", 13},
};

constexpr JotMemberName kJotTextFormatList[] = {
    {"align", 1}, {"blockIndent", 2}, {"bold", 3}, {"bullet", 4}, {"color", 5}, {"font", 6}, {"indent", 7},
    {"italic", 8}, {"leading", 9}, {"leftMargin", 10}, {"rightMargin", 11}, {"tabStops", 12}, {"target", 13},
    {"size", 14}, {"underline", 15}, {"url", 16},
};

// Each level is listed by name instead of being parsed, so "_level24" gives 124 while "_level25"
// finds nothing. A further level needs an entry here and a higher kJotGlobalLevelLast.
constexpr JotMemberName kJotGlobalList[] = {
    {"_target", kJotGlobalTarget}, {"this", kJotGlobalThis}, {"_root", kJotGlobalRoot}, {"Key", kJotGlobalKey},
    {"Math", kJotGlobalMath}, {"_parent", kJotGlobalParent}, {"extern", kJotGlobalExtern},
    {"super", kJotGlobalSuper}, {"_global", kJotGlobalGlobal}, {"Mouse", kJotGlobalMouse},
    {"String", kJotGlobalString}, {"Stage", kJotGlobalStage},
    {"_level0", 100}, {"_level1", 101}, {"_level2", 102}, {"_level3", 103}, {"_level4", 104}, {"_level5", 105},
    {"_level6", 106}, {"_level7", 107}, {"_level8", 108}, {"_level9", 109}, {"_level10", 110},
    {"_level11", 111}, {"_level12", 112}, {"_level13", 113}, {"_level14", 114}, {"_level15", 115},
    {"_level16", 116}, {"_level17", 117}, {"_level18", 118}, {"_level19", 119}, {"_level20", 120},
    {"_level21", 121}, {"_level22", 122}, {"_level23", 123}, {"_level24", 124},
};

constexpr JotMemberName kJotXmlList[] = {
    {"appendChild", 1}, {"attributes", 2}, {"childNodes", 3}, {"cloneNode", 4}, {"firstChild", 5},
    {"hasChildNodes", 6}, {"insertBefore", 7}, {"lastChild", 8}, {"nextSibling", 9}, {"nodeName", 10},
    {"nodeType", 11}, {"nodeValue", 12}, {"parentNode", 13}, {"previousSibling", 14}, {"removeNode", 15},
    {"toString", 16},
    {"contentType", 100}, {"createElement", 101}, {"createTextNode", 102}, {"docTypeDecl", 103},
    {"getBytesTotal", 104}, {"getBytesLoaded", 105}, {"ignoreWhite", 106}, {"load", 107}, {"loaded", 108},
    {"parseXml", 109}, {"send", 110}, {"sendAndLoad", 111}, {"status", 112},
};

// ---- The built tables: names, length range -------------------------------------------------------------------

#define JOT_NAME_TABLE(var, list, lo, hi)                                                                  \
    constexpr auto var##Built = JotBuildNames(list, lo, hi);                                               \
    static_assert(sizeof(list) / sizeof(list[0]) > 0)

// The bounds are the shortest and longest names of the list, here "pop" with 3 and "toString" with
// 8. Adding a longer or shorter name means widening them both here and in the matching JotView
// call below.
JOT_NAME_TABLE(kJotArray, kJotArrayList, 3, 8);
JOT_NAME_TABLE(kJotTextField, kJotTextFieldList, 4, 17);
JOT_NAME_TABLE(kJotDate, kJotDateList, 3, 18);
JOT_NAME_TABLE(kJotKey, kJotKeyList, 2, 18);
JOT_NAME_TABLE(kJotMath, kJotMathList, 3, 6);
JOT_NAME_TABLE(kJotLoadVars, kJotLoadVarsList, 4, 14);
JOT_NAME_TABLE(kJotSound, kJotSoundList, 4, 11);
JOT_NAME_TABLE(kJotMovieClip, kJotMovieClipList, 2, 20);
JOT_NAME_TABLE(kJotStage, kJotStageList, 5, 14);
JOT_NAME_TABLE(kJotString, kJotStringList, 5, 12);
JOT_NAME_TABLE(kJotTextFormat, kJotTextFormatList, 3, 11);
JOT_NAME_TABLE(kJotGlobal, kJotGlobalList, 3, 8);
JOT_NAME_TABLE(kJotXml, kJotXmlList, 4, 15);

#undef JOT_NAME_TABLE

// The view copies no data: it keeps pointers to the list and the slots, so both must have static
// storage, as all those passed below do. Taking N from both arguments makes the compiler reject a
// list paired with slots built for a different count.
template <u32 N>
constexpr JotNameTable JotView(const JotMemberName (&list)[N], const JotBuiltNames<N>& built, u32 lo, u32 hi)
{
    return JotNameTable(list, N, built.slots.data(), JotBuiltNames<N>::kSlots, lo, hi);
}

} // namespace

// The bounds repeat those given to the build. Narrower ones here would compile, yet Lookup would
// then reject names that are in the slots. These are constant-initialized, so static initializers
// in other source files can already use them.
const JotNameTable kJotArrayNames = JotView(kJotArrayList, kJotArrayBuilt, 3, 8);
const JotNameTable kJotTextFieldNames = JotView(kJotTextFieldList, kJotTextFieldBuilt, 4, 17);
const JotNameTable kJotDateNames = JotView(kJotDateList, kJotDateBuilt, 3, 18);
const JotNameTable kJotKeyNames = JotView(kJotKeyList, kJotKeyBuilt, 2, 18);
const JotNameTable kJotMathNames = JotView(kJotMathList, kJotMathBuilt, 3, 6);
const JotNameTable kJotLoadVarsNames = JotView(kJotLoadVarsList, kJotLoadVarsBuilt, 4, 14);
const JotNameTable kJotSoundNames = JotView(kJotSoundList, kJotSoundBuilt, 4, 11);
const JotNameTable kJotMovieClipNames = JotView(kJotMovieClipList, kJotMovieClipBuilt, 2, 20);
const JotNameTable kJotStageNames = JotView(kJotStageList, kJotStageBuilt, 5, 14);
const JotNameTable kJotStringNames = JotView(kJotStringList, kJotStringBuilt, 5, 12);
const JotNameTable kJotTextFormatNames = JotView(kJotTextFormatList, kJotTextFormatBuilt, 3, 11);
const JotNameTable kJotGlobalNames = JotView(kJotGlobalList, kJotGlobalBuilt, 3, 8);
const JotNameTable kJotXmlNames = JotView(kJotXmlList, kJotXmlBuilt, 4, 15);

// `name` needs no terminator, as no more than `length` bytes of it are read. The result points
// into the static list and stays valid for the whole run.
const JotMemberName* JotNameTable::Lookup(const char* name, u32 length) const
{
    // Besides saving the hash, the lower bound guarantees a first byte for the `name[0]` test
    // below, since each table here has a minimum of at least 2.
    if (!name || length < mMinLength || length > mMaxLength)
        return nullptr;
    u32 s = Hash(name, length) & mSlotMask;
    // Visits each slot at most once, so the search would end even in a table without an empty
    // slot.
    for (u32 probes = 0; probes <= mSlotMask; ++probes, s = (s + 1) & mSlotMask) {
        const u8 slot = mSlots[s];
        // The builder puts a name in the first free slot from its home and nothing is ever
        // removed, so an empty slot on the path proves the name is absent.
        if (slot == 0)
            return nullptr;
        const JotMemberName& entry = mEntries[slot - 1];
        // A cheap test that drops most colliding entries; `continue` still moves on to the next
        // slot.
        if (entry.name[0] != name[0])
            continue;
        u32 i = 1;
        // The check for the entry's terminator keeps the loop from reading past a stored name
        // shorter than the input.
        while (i < length && entry.name[i] && entry.name[i] == name[i])
            ++i;
        // Both sides must be used up. Input "background" against the entry "backgroundColor"
        // reaches i = 10 but finds 'C' there, and the reverse case stops at 10 with length 15, so
        // neither prefix counts as a match.
        if (i == length && entry.name[i] == 0)
            return &entry;
    }
    return nullptr;
}

// Null is answered before strlen, which must not be given a null pointer.
const JotMemberName* JotNameTable::Lookup(const char* name) const
{
    return name ? Lookup(name, u32(std::strlen(name))) : nullptr;
}

// True proves that the name is not in the table. False does not prove that it is, because another
// name may occupy the slot. Unlike Lookup, this checks neither for null nor the length range, so
// the caller must pass `length` readable bytes.
bool JotNameTable::HomeSlotEmpty(const char* name, u32 length) const
{
    return mSlots[Hash(name, length) & mSlotMask] == 0;
}
