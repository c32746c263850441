// The answers the dialog screens give their movies: a name without its player digit, a text answer newly
// allocated for the movie (`JotViewer::Alloc`; the caller frees it), and a localizable text with its tokens
// substituted (cut to 4095 units). Application thread only.
#pragma once

#include "base/e_types.h"

class RefWString;

namespace UIDialogAnswers {

const char* StripDigit(const char* name);
char*       Text(const char* text, u32 bytes);
char*       Number(s32 value);
// Null text: the empty text.
char16_t*   Localizable(const RefWString* text);

} // namespace UIDialogAnswers
