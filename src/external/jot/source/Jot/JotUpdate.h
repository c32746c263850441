// The frame update's parts that the rest of the player reaches (the entry points are in Jot.h): the
// recording channel, the replay's list of the movies it has seen, and the end of both at reset and shutdown.
#pragma once

#include "base/e_types.h"

class JotCIH;
class JotNativeString;

// Queues an input event word as both input entries do; while recording, the queued word is sent as a record.
void JotQueueInput(u32 word);
// While recording: the record of a movie shown in a level.
void JotRecordMovie(const char* path);
// During a replay: a movie just linked takes its place in the replay's movie list.
void JotReplayNoteLinked(const JotNativeString& name);
// Reset and shutdown: the replay ends, its movie list is emptied, recording stops and the clock is 0.
void JotEndFrameUpdates();

// The pending-unload list (JotLevelUnloads.cpp), made at JotInit with its capacity (0: none) and destroyed at
// shutdown. A level root queued there has unload state 1 and lets its movie go in JotProcessLevelUnloads
// once nothing holds the level. Nothing in the player queues one yet.
void JotCreatePendingUnloads(u32 capacity);
void JotDestroyPendingUnloads();
bool JotQueueLevelUnload(JotCIH* level);      // false: no list, or it is full
u32  JotPendingUnloadCount();
