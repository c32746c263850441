// The name keyboard (see pda/keyboard/keytarget.h).
#include "pda/keyboard/keytarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/refstring.h"
#include "registry/gameregistry.h"
#include "ui/base/uidb.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/text/uitextfont.h"

namespace {

// Edits one of four name variables held in UIDB on behalf of the keyboard movie. KEY_mode chooses
// the variable, and KEY_add, KEY_space and KEY_back then change it. Each edit copies the text into
// a local Name, changes the copy and writes the whole string back, so this object keeps only the
// mode between calls. KEY_name_length reports when the text has grown too wide for its field.
constexpr const char* kName = "KEYTarget";

struct Sound {
    const char* name;
    u32         id;
};
const Sound kSounds[] = {
    {"KEY_UI_BROWSE_KBD_SAMPLE", 0xcb2fa7cd}, {"KEY_UI_BACK_SAMPLE", 0x048ae94f},
    {"KEY_UI_SELECT_SAMPLE", 0x374bdcea},     {"KEY_UI_OUT_OF_BOUNDS_SAMPLE", KEYTarget::kOutOfBoundsSound},
    {"KEY_UI_CANCEL_SAMPLE", 0x2aaff358},     {"KEY_UI_ROLLOVER_SAMPLE", 0x4ede7dc2},
    {"KEY_UI_OPEN_SAMPLE", 0xcd34abdc},
};

// Neither argument may be null; GetVariable and SetVariable return early on a null name for this
// reason.
bool Is(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

// Counts UTF-16 units up to the terminator; null counts as empty.
u32 Length(const char16_t* text)
{
    u32 n = 0;
    while (text && text[n])
        ++n;
    return n;
}

// The edited name as it stands, copied out of the UI variable (terminated).
struct Name {
    char16_t units[UIDB::kTextUnits] = {};
    u32      length = 0;

    explicit Name(const char* variable)
    {
        const char16_t* text = UIDB::GetString(variable);
        // Stops one unit short of the array so the terminator fits; a missing variable gives an
        // empty name.
        for (; text && text[length] && length + 1 < UIDB::kTextUnits; ++length)
            units[length] = text[length];
        units[length] = 0;
    }
};

} // namespace

// Modes 1 to 4 choose a name, so mode 3 is "Player2FirstName". Any other mode gives null, and the
// edits then do nothing.
const char* KEYTarget::EditedVariable(s32 mode)
{
    static const char* const kVariables[4] = {"Player1FirstName", "Player1LastName", "Player2FirstName",
                                              "Player2LastName"};
    return mode >= 1 && mode <= 4 ? kVariables[mode - 1] : nullptr;
}

KEYTarget::KEYTarget() : UITarget(kName)
{
    for (const char* name : {"KEY_exists", "KEY_player_num", "KEY_name_length"})
        RegisterGet(name);
    for (const char* name : {"KEY_mode", "KEY_back", "KEY_add", "KEY_space"})
        RegisterSet(name);
    if (registered && soundRegistry)
        for (const Sound& sound : kSounds)
            soundRegistry->Register(sound.name, sound.id, GetName());
}

KEYTarget::~KEYTarget()
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->UnregisterGroup(GetName());
    UnregisterAll();
}

// Unknown names get an empty string, and so does KEY_name_length while the mode selects no name.
char* KEYTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    char* answer = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (!answer)
        return nullptr;
    answer[0] = 0;
    if (Is(name, "KEY_exists")) {
        std::snprintf(answer, kAnswerBytes, "%s", "loaded");
    } else if (Is(name, "KEY_player_num")) {
        std::snprintf(answer, kAnswerBytes, "%s", "0");
    } else if (Is(name, "KEY_name_length")) {
        if (const char* variable = EditedVariable(mMode)) {
            const Name edited(variable);
            s32 length = s32(edited.length);
            UIFontText font(gGameRegistry ? gGameRegistry->GetUIFont() : nullptr);
            // Without a usable font the width cannot be measured, and the plain count is reported.
            if (font.CanDraw()) {
                font.SetSize(kTextSize);
                // A few wide letters can fill the field before the count does, so a text that is
                // too wide is reported as kFullLength whatever its real length.
                if (font.Measure(edited.units).x > kFieldWidth)
                    length = kFullLength;
            }
            std::snprintf(answer, kAnswerBytes, "%d", length);
        }
    }
    answer[kAnswerBytes - 1] = 0;
    return answer;
}

void KEYTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    if (Is(name, "KEY_mode")) {
        mMode = std::atoi(value ? value : "");
    } else if (Is(name, "KEY_back")) {
        Back();
    } else if (Is(name, "KEY_add")) {
        RefWString text;
        // The value is looked up as a UI string, so the movie sends an identifier and not the
        // character itself. Without a registry or value the text stays empty and Append ignores
        // it.
        if (gGameRegistry && value)
            gGameRegistry->GetUIString(text, value);
        Append(text.CStr());
    } else if (Is(name, "KEY_space")) {
        Space();
    }
}

// Drops the last unit by moving the terminator: "Ann" becomes "An". An empty name stays as it is,
// which also keeps length - 1 from wrapping.
void KEYTarget::Back()
{
    const char* variable = EditedVariable(mMode);
    if (!variable)
        return;
    Name edited(variable);
    if (edited.length == 0)
        return;
    edited.units[edited.length - 1] = 0;
    UIDB::SetString(variable, edited.units);
}

void KEYTarget::Append(const char16_t* text)
{
    const char* variable = EditedVariable(mMode);
    const u32 added = Length(text);
    if (!variable || added == 0)
        return;
    Name edited(variable);
    // The variable keeps 63 units: a key that would pass them is refused, not cut.
    if (edited.length + added >= UIDB::kTextUnits) {
        UIPlaySound(kOutOfBoundsSound);
        return;
    }
    // The check above leaves room for the terminator: with 60 units present, 3 more fit and 4 are
    // refused.
    std::memcpy(edited.units + edited.length, text, added * sizeof(char16_t));
    edited.units[edited.length + added] = 0;
    UIDB::SetString(variable, edited.units);
}

// A space is stored as an underscore, and a second one in a row is refused with the out-of-bounds
// sound. Append does the rest, including the length check.
void KEYTarget::Space()
{
    const char* variable = EditedVariable(mMode);
    if (!variable)
        return;
    const Name edited(variable);
    if (edited.length > 0 && edited.units[edited.length - 1] == u'_') {
        UIPlaySound(kOutOfBoundsSound);
        return;
    }
    Append(u"_");
}
