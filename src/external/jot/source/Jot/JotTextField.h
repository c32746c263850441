// Text fields: the binding of a field to a script variable of its timeline, the TextField members scripts
// read and write (asked before the MovieClip members), and the format methods every instance offers
// (getNewTextFormat, getTextFormat, setTextFormat), which work on text fields only. The layout a field's text
// gets from the host is JotCIH::LayoutText.
#pragma once

#include "JotValue.h"

class JotCIH;
class JotTextFieldInst;
class JotNativeString;

// Change-word bits of a text field: bit 0 the layout is current; bit 2 the text may move or resize.
constexpr u32 kJotTextLaidOut = 0x1;
constexpr u32 kJotTextFromVariable = 0x2;
constexpr u32 kJotTextResized = 0x4;
constexpr u32 kJotTextChangedText = 0x204;   // the whole word after the text or scroll is set

// The text of a placed field from its variable: nothing for an empty name; a name beginning with "$" never
// binds and shows itself; otherwise the variable's value in the nearest live sprite or movie at or above
// `parent`, or, when the variable is not defined there, the character's initial text, which then defines it.
void JotTextFieldBind(JotTextFieldInst* field, JotCIH* parent);
// The text from the bound variable again before it is read or laid out (bit 1 of the change word when it
// changed).
void JotTextFieldRefresh(JotTextFieldInst* field, JotCIH* parent);

// A live text field's own members; null for a name the MovieClip members answer.
JotValue* JotTextFieldLookup(JotCIH* field, const JotNativeString& name);
// Whether a live text field took the assignment itself (multiline is written and then left to the
// MovieClip members, as the names outside the TextField table are).
bool      JotTextFieldSet(JotCIH* field, const JotNativeString& name, JotValue* value);

// The native function of MovieClip member 123 (getNewTextFormat), 124 (getTextFormat) or 125 (setTextFormat),
// made once; null for any other id. The values are released at shutdown (JotTextFieldCleanNatives).
JotValue* JotTextFormatMethod(u32 id);
void      JotTextFieldCleanNatives();
