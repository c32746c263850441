// The name keyboard (see ui/cak/k2ytarget.h).
#include "ui/cak/k2ytarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/refstring.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/cak/cakanswers.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/text/jottextfont.h"

namespace {

constexpr s32 kRowKeys = 12;
constexpr const char* kKeyboardGroup = "K2YTarget";

// sMode indexes this table directly, so the row order must agree with the mode numbers used in
// SetMode, K2Y_enter, K2Y_exit and K2Y_title. A null variable marks a mode in which nothing can be
// typed.
struct ModeRow {
    const char* variable;
    const char* answer;
};
// Modes 0..8: the variable edited and the "K2Y_mode" answer.
constexpr ModeRow kModes[] = {
    {nullptr, "3"},           {nullptr, "4"},          {"Player1FirstName", "0"},
    {"Player1LastName", "1"}, {"Player2FirstName", "0"}, {"Player2LastName", "1"},
    {"FamilyName", "2"},      {"FamilyFirstName", "0"}, {"FamilyLastName", "1"},
};

const struct {
    const char* name;
    u32         id;
} kKeyboardSounds[] = {
    {"K2Y_UI_BROWSE_KBD_SAMPLE", 0xCB2FA7CD}, {"K2Y_UI_BACK_SAMPLE", 0x048AE94F},
    {"K2Y_UI_SELECT_SAMPLE", 0x374BDCEA},     {"K2Y_UI_OUT_OF_BOUNDS_SAMPLE", 0x6E2778B7},
    {"K2Y_UI_CANCEL_SAMPLE", 0x2AAFF358},     {"K2Y_UI_ROLLOVER_SAMPLE", 0x4EDE7DC2},
    {"K2Y_UI_OPEN_SAMPLE", 0xCD34ABDC},
};

// The lists keep a registered name by its address.
constexpr const char* kRowNames[] = {"K2Y_kb0_row0", "K2Y_kb0_row1", "K2Y_kb0_row2", "K2Y_kb0_row3",
                                     "K2Y_kb1_row0", "K2Y_kb1_row1", "K2Y_kb1_row2", "K2Y_kb1_row3",
                                     "K2Y_kb2_row0", "K2Y_kb2_row1", "K2Y_kb2_row2", "K2Y_kb2_row3"};

// SetMode can store a request outside 0..8, so code that indexes kModes tests the range first.
s32      sMode = 0;
char16_t sSavedFirst[K2YTarget::kSavedUnits] = {};
char16_t sSavedLast[K2YTarget::kSavedUnits] = {};

u32 Length(const char16_t* text)
{
    u32 n = 0;
    while (text && text[n])
        ++n;
    return n;
}

void Play(u32 id)
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->Play(id);
}

// Copies at most `units` units (the last one always a terminator).
void CopyBounded(char16_t* out, const char16_t* text, u32 units)
{
    // With `units` 4 and the text "ABCDE", this loop copies A, B and C and the fill below writes
    // the terminator. Null text gives an all-zero buffer.
    u32 n = 0;
    for (; text && n + 1 < units && text[n]; ++n)
        out[n] = text[n];
    for (; n < units; ++n)
        out[n] = 0;
}

// The text of the edited variable with `tail` appended; refused (false) when it would pass the variable's
// 63 units: the UI database would cut it and the typed key would be lost half-way.
bool Append(const char* variable, const char16_t* tail)
{
    const char16_t* text = UIDB::GetString(variable);
    const u32 have = Length(text), add = Length(tail);
    // With 60 units present, a tail of 3 just fits at 63, while a tail of 4 is refused and the
    // variable stays as it was.
    if (have + add > K2YTarget::kTextUnits)
        return false;
    // One unit larger than the longest text and zero-filled, so the result is terminated even at
    // full length.
    char16_t joined[K2YTarget::kTextUnits + 1] = {};
    for (u32 i = 0; i < have; ++i)
        joined[i] = text[i];
    for (u32 i = 0; i < add; ++i)
        joined[have + i] = tail[i];
    UIDB::SetString(variable, joined);
    return true;
}

// The name variables of the player in "PlayerNumber"; false for a number other than 0 or 1.
bool PlayerVariables(const char** first, const char** last)
{
    // Read afresh on each call, so "PlayerNumber" must be the same at SaveNames and RestoreNames
    // for the names to return to their owner. On false the out pointers stay unset.
    const s32 player = UIDB::GetInt("PlayerNumber");
    if (player != 0 && player != 1)
        return false;
    *first = player == 1 ? "Player2FirstName" : "Player1FirstName";
    *last = player == 1 ? "Player2LastName" : "Player1LastName";
    return true;
}

} // namespace

K2YTarget::K2YTarget() : UITarget(kName)
{
    for (const char* name : {"K2Y_exists", "K2Y_player_num", "K2Y_mode", "K2Y_name_length"})
        RegisterGet(name);
    for (const char* row : kRowNames)
        RegisterGet(row);
    for (const char* name : {"K2Y_back", "K2Y_add", "K2Y_space", "K2Y_enter", "K2Y_exit"})
        RegisterSet(name);
    for (const char* name : {"K2Y_title", "K2Y_first_name", "K2Y_last_name"})
        RegisterLocalizable(name);
    if (registered && soundRegistry)
        for (const auto& sound : kKeyboardSounds)
            soundRegistry->Register(sound.name, sound.id, kKeyboardGroup);
    // Clearing the first unit is enough to make both names empty. sMode is left alone, so a mode
    // chosen before construction stays in force.
    sSavedFirst[0] = sSavedLast[0] = 0;
}

K2YTarget::~K2YTarget()
{
    if (registered && soundRegistry)
        soundRegistry->UnregisterGroup(kKeyboardGroup);
}

void K2YTarget::Reset()
{
    sMode = 0;
    sSavedFirst[0] = sSavedLast[0] = 0;
}

s32 K2YTarget::GetMode() { return sMode; }

// Null tells callers there is nothing to edit: typing and deleting then return without a sound,
// and the name length is answered with an empty text.
const char* K2YTarget::EditedVariable(s32 mode) { return mode >= 2 && mode <= 8 ? kModes[mode].variable : nullptr; }

// The request takes effect only from modes 0, 1, 2, 4, 6 and 7. From mode 5, SetMode(2) gives 4;
// from mode 9, SetMode(6) gives 2.
void K2YTarget::SetMode(s32 requested)
{
    // On a last name the keyboard goes back to its first name; a broken mode starts at the first player's.
    switch (sMode) {
    case 5: sMode = 4; break;
    case 8: sMode = 7; break;
    case 3: sMode = 2; break;
    default: sMode = sMode < 0 || sMode > 8 ? 2 : requested; break;
    }
}

void K2YTarget::SaveNames()
{
    const char *first, *last;
    if (!PlayerVariables(&first, &last))
        return;
    CopyBounded(sSavedFirst, UIDB::GetString(first), kSavedUnits);
    CopyBounded(sSavedLast, UIDB::GetString(last), kSavedUnits);
}

void K2YTarget::RestoreNames()
{
    const char *first, *last;
    if (!PlayerVariables(&first, &last))
        return;
    // Writes whatever is saved, so after Reset, with no SaveNames since, both variables become
    // empty.
    UIDB::SetString(first, sSavedFirst);
    UIDB::SetString(last, sSavedLast);
}

void K2YTarget::RowMask(s32 keyboard, s32 row, char* out13)
{
    for (s32 n = 0; n < kRowKeys; ++n) {
        char key[16];
        // Keyboard 1, row 2, key 7 looks up "k2y_1207". The remainders keep the first two numbers
        // short enough for the 16-byte key.
        std::snprintf(key, sizeof(key), "k2y_%d%d%02d", keyboard % 10, row % 10, n);
        RefWString text;
        if (gGameRegistry)
            gGameRegistry->GetUIString(text, key);
        // A key exists only when its string is exactly one unit long and that unit is not one of
        // the five excluded below.
        const char16_t unit = text.Length() == 1 ? text.CStr()[0] : 0;
        const bool exists = text.Length() == 1 && unit != u'_' && unit != u' ' && unit != u'<' && unit != u'>' &&
                            unit != u'$';
        out13[n] = exists ? '1' : '0';
    }
    out13[kRowKeys] = 0;
}

char* K2YTarget::GetVariable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    if (std::strcmp(bare, "K2Y_exists") == 0)
        return CakAnswers::Text("loaded");
    if (std::strcmp(bare, "K2Y_player_num") == 0)
        return CakAnswers::Text("0");
    if (std::strcmp(bare, "K2Y_mode") == 0)
        return CakAnswers::Text(sMode >= 0 && sMode <= 8 ? kModes[sMode].answer : "3");
    if (std::strcmp(bare, "K2Y_name_length") == 0) {
        const char* variable = EditedVariable(sMode);
        if (!variable)
            return CakAnswers::Text("");
        const char16_t* text = UIDB::GetString(variable);
        s32 length = s32(Length(text));
        // A name measuring wider than 140 at size 12 is reported as 15 long, whatever its real
        // length. The size is set first because the measured width depends on it.
        if (JotTextFont* font = JotGetTextFont()) {
            font->SetSize(kMeasureSize);
            if (text && font->Measure(text).x > kWidestName)
                length = kLengthOfWideName;
        }
        return CakAnswers::Number(length);
    }
    // In "K2Y_kb1_row2" the keyboard digit is at index 6 and the row number starts at index 11.
    // Testing bare[6] first keeps the comparison at index 7 from reading past the end of a shorter
    // name.
    if (std::strncmp(bare, "K2Y_kb", 6) == 0 && bare[6] && std::strncmp(bare + 7, "_row", 4) == 0) {
        char mask[kRowKeys + 1];
        RowMask(bare[6] - '0', std::atoi(bare + 11), mask);
        return CakAnswers::Text(mask);
    }
    return nullptr;
}

void K2YTarget::SetVariable(const char* name, const char* value)
{
    const char* bare = CakAnswers::SkipDigit(name);
    const char* variable = EditedVariable(sMode);
    if (std::strcmp(bare, "K2Y_back") == 0) {
        if (!variable)
            return;
        const char16_t* text = UIDB::GetString(variable);
        const u32 n = Length(text);
        if (n == 0) {
            Play(kSoundError);
            return;
        }
        char16_t shorter[kTextUnits + 1] = {};
        // Passing n as the bound leaves room for n - 1 units and the terminator, which drops the
        // last unit: "ANNA" has n = 4 and becomes "ANN". A single unit becomes an empty text.
        CopyBounded(shorter, text, n < kTextUnits + 1 ? n : kTextUnits + 1);
        UIDB::SetString(variable, shorter);
        Play(kSoundBack);
    } else if (std::strcmp(bare, "K2Y_add") == 0) {
        if (!variable || !value || !gGameRegistry)
            return;
        // `value` is a string-table key, not the character itself, and the whole string found is
        // appended or refused as one piece.
        RefWString text;
        gGameRegistry->GetUIString(text, value);
        if (text.Length() == 0)
            return;
        Play(Append(variable, text.CStr()) ? kSoundSelect : kSoundError);
    } else if (std::strcmp(bare, "K2Y_space") == 0) {
        if (!variable)
            return;
        // A space is stored as an underscore.
        Play(Append(variable, u"_") ? kSoundSelect : kSoundError);
    } else if (std::strcmp(bare, "K2Y_enter") == 0) {
        // First-name modes 2, 4 and 7 move on to their last name. Every other mode, including the
        // single-step family name 6, finishes with 0.
        sMode = sMode == 2 ? 3 : sMode == 4 ? 5 : sMode == 7 ? 8 : 0;
        Play(kSoundSelect);
    } else if (std::strcmp(bare, "K2Y_exit") == 0) {
        // Last-name modes step back to their first name and every other mode leaves with 1. Text
        // already typed stays in the variables; for a player's names, RestoreNames is the separate
        // step that puts the saved ones back.
        sMode = sMode == 3 ? 2 : sMode == 5 ? 4 : sMode == 8 ? 7 : 1;
        Play(kSoundSelect);
    }
}

char16_t* K2YTarget::GetLocalizable(const char* name)
{
    const char* bare = CakAnswers::SkipDigit(name);
    const char* key = nullptr;
    if (std::strcmp(bare, "K2Y_title") == 0) {
        switch (sMode) {
        // The two players share titles, since their modes differ only in the variable edited.
        case 2: case 4: key = "k2y_enter_first_name"; break;
        case 3: case 5: key = "k2y_enter_last_name"; break;
        case 6: key = "k2y_enter_family_only_name"; break;
        case 7: case 8: key = "k2y_enter_family_first_name"; break;
        default: break;
        }
    } else if (std::strcmp(bare, "K2Y_first_name") == 0) {
        key = "k2y_first_name";
    } else if (std::strcmp(bare, "K2Y_last_name") == 0) {
        key = "k2y_last_name";
    } else {
        return nullptr;
    }
    return CakAnswers::Localized(key);
}
