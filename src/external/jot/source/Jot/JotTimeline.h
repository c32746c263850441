// Timelines: what entering a frame of a sprite or movie does. Its init actions run once per load of the
// movie, its remove and place items change the instance's display list, its start-sound and
// background-colour items reach the host, and its frame actions are queued for the end of the frame. A jump
// to any frame but the next rebuilds the display list from the frames' items instead of running them.
//
// A timeline is read from a relocated character record (a sprite's or a movie's): big-endian words whose
// pointers are console addresses. The record has passed the movie check before relocation, so its frames,
// items and streams lie inside the image; character indices are still compared with the movie's table.
// Init actions and package initialisations are marked as run by negating their character index in the
// image, which the release of the movie restores.
#pragma once

#include "base/e_types.h"

class JotCIH;
class JotDisplayList;
class JotNativeString;

namespace JotTimeline {

s32       FrameCount(const u8* timeline);                  // 0 for null
// The movie record a character belongs to (its movie-pointer word); null for null.
const u8* MovieOf(const u8* character);
// A movie's character record at an index; null outside the table or for an empty index.
const u8* CharacterAt(const u8* movie, s32 index);

// Enters frame `frame` of the timeline for the instance whose display list is `list`: init actions first,
// then the remove, place, start-sound and background-colour items in order. Frame actions are the caller's.
void ExecuteFrame(const u8* timeline, JotDisplayList& list, JotCIH* instance, s32 frame);
// Queues the frame's actions at the back of the action queue for the instance, each with the instance's
// queued-frame word as it stands.
void QueueFrameActions(const u8* timeline, s32 frame, JotCIH* instance);
// Runs the frame's actions at once, each in a call state of its own.
void RunFrameActionsNow(const u8* timeline, s32 frame, JotCIH* instance);
// The 0-based frame of a label; -1 when the timeline has no such label.
s32  FindFrameLabel(const u8* timeline, const JotNativeString& name);
// Runs what a placement of character `character` of `movie` under `parent` waits for: the pending init
// actions of the characters its timeline's first frame places, then its own (an imported character's are
// those of the exporting movie).
void RunInitActionsFor(const u8* movie, JotCIH* parent, s32 character);
// Rebuilds a timeline instance's display list for a jump from frame `from` to frame `to` (not the next
// frame): the frames' items are gathered per depth and the list is brought in line with them. A forward
// jump keeps instances the gathered frames do not mention; a backward jump removes them. Instances at
// script depths are never touched.
void JumpToFrame(JotCIH* instance, s32 from, s32 to);

}   // namespace JotTimeline
