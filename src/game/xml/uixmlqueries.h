// Typed readers over raw XML text, beside the reader's tree: an element found by a dotted path, its content
// and attributes read as integers, four-character codes, dates or bytes.
//
// An element is given by the position of its '<'; its content is the text after its start tag. Attributes
// are found by name among those of the start tag (an unquoted value is not stepped over, so the attribute
// after it is not found). Dates have the form "YYYY-MM-DD hh:mm:ss" ('-' or '.' after the year and the month)
// and become seconds since 1970-01-01 00:00:00 as an unsigned 32-bit count: years 1970 to 2099; a field out
// of its range gives the default, a date that does not exist (30 February) gives 0. Nothing reads past the
// text's terminating zero.
#pragma once

#include "base/e_types.h"

namespace uixml {

// The element at the dotted path ("a.b.c"): at each level the elements are scanned for the segment's name,
// declarations and comments skipped; null when a level ends first. A path ending in '.' gives the content
// position of its last element.
const char* FindByPath(const char* text, const char* path);
// After the first element of the text, the next element on the same level with the same tag name, or null.
const char* NextSameName(const char* text);

s32 ContentAsInteger(const char* element, s32 fallback);
u32 ContentAsFourCC(const char* element, u32 fallback);
u32 ContentAsDate(const char* element, u32 fallback);
// Pairs of hexadecimal digits (characters above '/', up to the end tag's '<') into bytes, up to the capacity;
// with a null buffer, how many pairs there are;
// -1 for a negative capacity, 0 without content.
s32 ContentAsBytes(const char* element, u8* buffer, s32 capacity);

// The attribute's value into the buffer (at most size - 1 bytes, entities decoded), else the default; its
// length, or -1 when the buffer is null, the size is not positive or both are missing.
s32 AttributeAsText(const char* element, const char* name, char* buffer, s32 size, const char* fallback);
// Decimal digits after an optional quote, '+' and '-'; "true" and "false" (any letter case) give 1 and 0.
s32 AttributeAsInteger(const char* element, const char* name, s32 fallback);
u32 AttributeAsFourCC(const char* element, const char* name, u32 fallback);
u32 AttributeAsDate(const char* element, const char* name, u32 fallback);

// The date text at p as seconds (the rules above).
u32 DateSeconds(const char* p, u32 fallback);
// The calendar fields of a seconds count: year - 1900, month 0-11, day 1-31, hour, minute, second. Each
// out-pointer may be null. Answers 0.
s32 CalendarFields(u32 seconds, s32* year, s32* month, s32* day, s32* hour, s32* minute, s32* second);

} // namespace uixml
