// What the two cooking screens share: the texts they read (the tables' big-endian names, the "NewUIStrings"
// and "PDAStrings" texts, numbers and money), their answers to the movies, the calls of the main viewer's
// functions, and the screen's own set-up: its button filters, sounds, bound icons and its screen closed.
// Application thread only.
#pragma once

#include <string>

#include "base/e_types.h"

namespace cooking {

// A table's text (big-endian UTF-16 units) as a host string; empty for null.
std::u16string FromUnits(const u8* units, u32 length);
std::u16string UIText(const char* key);     // "NewUIStrings"; empty without a registry or the key
std::u16string PDAText(const char* key);    // "PDAStrings"
std::u16string Number(s32 value);
std::u16string Money(s32 amount);           // with the currency symbol

// An 8-bit answer in a new block of `bytes` (the text cut to fit); null when no block is left.
char*     Answer(const char* text, u32 bytes);
// A localizable answer: the text with its tokens filled in a new block.
char16_t* AnswerWide(const std::u16string& text);
// "%d" of a movie's value; false (out untouched) when it does not start with a number.
bool      ParseInt(const char* value, s32* out);
// Calls a function of the running movie on the main viewer with up to two texts; nothing without the viewer.
void      CallMovie(const char* function, u32 count, const char* first = nullptr, const char* second = nullptr);
void      PlaySound(u32 soundId);

struct Sound {
    const char* name;
    u32         id;
};
// Player 0's filter claiming every button for the screen, and player 1's in a two-player game.
void ClaimButtons(const char* screenName, u32 filters[2]);
void RegisterSounds(const Sound* sounds, u32 count, const char* group);
void BindIcon(const char* shape, u32 icon, const char* group);   // icon 0: the blank picture
// Closes the screen of the table and gives the filters back.
void CloseScreen(s32 screen, u32 filters[2]);
constexpr u32 kBlankIcon = 0x9F93FF74;

} // namespace cooking
