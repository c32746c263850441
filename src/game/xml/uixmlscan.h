// The scanning rules of the game's XML reader, over zero-terminated 8-bit text.
//
// The reader never parses into a grammar: every question (where a node's children start, where an element
// ends, what its name, text or attributes are) is answered by scanning the text from a position with the
// rules below. None of them reads past the terminating zero, whatever the text. "Whitespace" is a character
// with a code from 1 to 32; "none" is a null position. Names, values and attributes are cut to 127 bytes.
#pragma once

#include "base/e_types.h"

namespace uixml {

constexpr u32 kTextBytes = 128;   // a name, value or attribute: at most 127 bytes and the terminator

inline bool IsSpace(char c) { return u8(c) >= 1 && u8(c) <= 32; }
const char* SkipSpace(const char* p);

// The position of a node's first child: scanning from p + 1, a '/' before any '<' means none; the end met
// first gives the end's own position; at the first '<', none when '/' follows, else that position.
const char* FirstChildStart(const char* p);
// Past the element, construct or declaration that begins at p (which must be '<'), then past whitespace;
// none at the end or when p does not begin with '<'.
const char* SkipElement(const char* p);
// The position after the start tag's '>': none unless p begins with '<' or when the tag ends "/>"; the end's
// position when the tag never closes.
const char* ContentStart(const char* p);
// The element's content after leading whitespace, up to the end or a '<', entities decoded, trailing
// characters up to code 32 dropped, into `buffer` (at most size - 1 bytes and a terminator). Without content:
// the default, or -1 without one. -1 when the buffer is null or the size is not positive.
s32 ReadContent(const char* p, char* buffer, s32 size, const char* fallback);
// Decodes the entity whose name starts at p (just after its '&'): the character, and where scanning goes on.
char DecodeEntity(const char* p, const char** next);
// How many children the node at p has (the text rules of the reader's tree).
s32 CountChildren(const char* p);
// Where the tag name ends and the attributes begin: the first whitespace after the '<', or the '>' or '/'
// that closes the tag, or the end.
const char* SkipTagName(const char* p);
// The start of attribute n (from 0) of the element at p, or none.
const char* AttributeStart(const char* p, s32 n);
// Past one attribute (its name at q) and its value, quoted or not; null when it has no '=' before the tag's end.
const char* SkipAttribute(const char* q);
// The attribute at `start`: its name (up to the '=', at most 127 bytes) and its value (quoted or up to '>',
// entities decoded, at most 127 bytes), both terminated, into buffers of kTextBytes.
void ReadAttribute(const char* start, char* name, char* value);
// The value from p (just after the '=', spaces and tabs skipped there): quoted up to the same quote, else up
// to '>' or the end; entities decoded; at most size - 1 bytes. The byte count.
s32 ReadValue(const char* p, char* out, s32 size);
// The tag name after the '<' at p, up to '>', '/', a space or the end, at most 127 bytes.
void ReadTagName(const char* p, char* out);
// A text node's raw text: up to the first '<' or the end, at most 127 bytes, as written.
void ReadRawText(const char* p, char* out);

} // namespace uixml
