// What the pause menu's sub-screens share (the career panel, the progress screen, the relationships panel and
// the wants, fears and aspiration screen): the button layers that keep the screens under them from hearing
// the pad, their answers to the movie, their registered pictures and sounds, and their way back to the pause
// menu.
//
// Each sub-screen claims every button of player one, and of player two in a two-player game, for as long as it
// lives (`ButtonClaims`), so that nothing under it reacts while it is up. Leaving goes through the flow target
// ("Pause"), which the in-game state answers by deleting the screen and opening the pause menu again.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class Person;
class UITarget;
class WorldObjectImpl;

namespace pausescreens {

constexpr u32 kBlankTexture = 0x9F93FF74;   // the picture of an empty shape
constexpr u32 kNumberBytes = 32;            // an 8-bit number answer

struct SoundName {
    const char* name;
    u32         id;
};

// The button layers of a sub-screen: pushed with its name at construction, popped in its destructor.
class ButtonClaims {
public:
    explicit ButtonClaims(const char* name);
    ~ButtonClaims();
    ButtonClaims(const ButtonClaims&) = delete;
    ButtonClaims& operator=(const ButtonClaims&) = delete;

    u32 GetHandle(s32 player) const { return player == 0 || player == 1 ? mHandles[player] : 0; }

private:
    u32 mHandles[2] = {0, 0};
};

// The name past a leading player digit "0" or "1".
const char* StripDigit(const char* name);
bool        Is(const char* name, const char* known);
// The value as a whole number (0 for none or anything unreadable).
s32         Whole(const char* value);

// Newly allocated answers the player frees: 8-bit texts, and UTF-16 texts with their tokens filled.
char*     Answer(const char* text);
char*     AnswerNumber(s32 value);            // "%d"
char16_t* AnswerWide(const char16_t* text);   // null text: the empty text
char16_t* AnswerText(const RefWString& text);
char16_t* AnswerPDA(const char* key);         // the "PDAStrings" text of the key
char16_t* AnswerUI(const char* key);          // the "NewUIStrings" text of the key
char16_t* AnswerNumberText(s32 value);        // "%d" as a localizable text

// Appends an 8-bit text unit by unit.
void        AppendAscii(RefWString& out, const char* text);

// The "PDAStrings" / "NewUIStrings" text of the key into `out` (empty without a registry).
RefWString& PDAText(RefWString& out, const char* key);
RefWString& UIText(RefWString& out, const char* key);

// The player's selection (null for none) and its person (null for none, or a selection that is no person).
WorldObjectImpl* Selection(s32 player);
Person*          SelectedPerson(s32 player);

// The target's pictures and sounds, registered under its name (nothing while it is not registered).
void BindTexture(UITarget& target, const char* shape, u32 texture);
void RegisterSounds(UITarget& target, const SoundName* sounds, u32 count);
// Loads the screen for the player through the screen manager, when there is one.
void OpenScreen(s32 screen, s32 player);
// The end of a sub-screen: its screen unloaded, its pictures and sounds dropped, its names withdrawn.
void CloseScreen(UITarget& target, s32 screen);
// Back to the pause menu.
void ReturnToPause();

} // namespace pausescreens
