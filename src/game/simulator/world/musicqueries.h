// What the music and ambience director asks of the running world. The director picks and blends music by
// the state of the simulation (where an object stands, how a person feels, what kind of room it is in) and
// reaches it only through these two functions, each keyed by an object id. They read the world and never
// change it. Application thread only.
#pragma once

#include "base/e_types.h"

// An object's position in tiles as the director takes it: x (the column) and y (the row) as fractions of a
// tile, and a word set to 1 when the position was filled in.
struct MusicQueryPosition {
    f32 x = 0.0f;
    f32 y = 0.0f;
    u32 valid = 0;
};

// The live object of that id: its fine position converted to tiles (a sixteenth of a tile per unit), the
// valid word 1; true. No object (or no object module): false, the output untouched.
bool GetObjectPositionById(s16 objectId, MusicQueryPosition* out);

// The selectors the director asks `GetMusicQueryValue` for: 0 to 20.
constexpr s32 kMusicQuerySelectors = 21;
constexpr s32 kMusicQueryGlobalSelector = 4;       // simulator global 0, whatever the object
constexpr s32 kMusicQueryRoomAreaSelector = 13;    // the area of the object's room in tiles
constexpr s32 kMusicQueryMoodSelector = 14;        // the person's mood motive over 10
constexpr s32 kMusicQueryNoRoomArea = 100;         // the room area when the object or its room is missing

// One value of the world for the selector about the object of that id. Most selectors read the object's
// person: a person data field over 10 (truncated toward zero), the mood over 10, or the person's life-stage
// answers; for an object that does not exist or is not a person they answer 0. Selector 4 answers
// simulator global 0 and selector 13 the area of the object's room (100 without the object or the room)
// for any id. Any other selector answers 0.
s32 GetMusicQueryValue(s32 selector, s16 objectId);
