// The UI variable database: the fixed set of named, typed variables the game writes and the movies read (and
// sometimes write): the clock, player and family names, memory-card results, create-a-character settings,
// panel values, item counts, PDA and inventory modes and a few screen facts.
//
// 76 records in a fixed order, each an integer ("i"), a float ("f", none so far) or a text ("s", at most 63
// UTF-16 units in a buffer of 64 from VMHeap). `Create` fills them once (a second call keeps the values);
// `Destroy` frees the texts. Look-ups match the name and the type letter exactly; every operation on a
// database that is not created, or on a name not found with that type, answers its empty result (0, 0.0,
// null) and changes nothing. Game code reads and writes it by name; movies reach it through "uidb:" names
// (the dispatcher's `UIDBTarget`). Application thread only.
#pragma once

#include "base/e_types.h"

namespace UIDB {

constexpr u32 kRecords = 76;
constexpr u32 kTextUnits = 64;   // 63 units and the terminator
constexpr u32 kInteger = 'i';
constexpr u32 kFloat = 'f';
constexpr u32 kString = 's';

struct Record {
    const char* name;
    u32         type;    // kInteger, kFloat or kString; 0 after `Destroy` for a text
    u32         value;   // the integer or the float's bits
    char16_t*   text;    // kString
};

// The localized text of a "NewUIStrings" entry, written into `out` (at most capacity - 1 units, terminated).
using TextLookup = void (*)(const char* key, char16_t* out, u32 capacity);

// The name texts come from `lookup` (none: empty), "ScreenWidth" and "ScreenHeight" from the renderer.
void Create(TextLookup lookup = nullptr);
void Destroy();
bool Exists();

const Record*   Find(const char* name, u32 type);
s32             GetInt(const char* name);
f32             GetFloat(const char* name);
const char16_t* GetString(const char* name);   // valid until `Destroy`
u32             SetInt(const char* name, s32 value);
u32             SetFloat(const char* name, f32 value);        // 1 whenever created, found or not
u32             SetString(const char* name, const char16_t* text);   // cut to 63 units

u32           RecordCount();               // kRecords while created, else 0
const Record* RecordAt(u32 index);         // null beyond the count

} // namespace UIDB
