// The frame update's parts that the rest of the player reaches (the entry points are in Jot.h): the
// recording channel, the replay's list of the movies it has seen, and the end of both at reset and shutdown.
#pragma once

#include "base/e_types.h"

class JotNativeString;

// Queues an input event word as both input entries do; while recording, the queued word is sent as a record.
void JotQueueInput(u32 word);
// While recording: the record of a movie shown in a level.
void JotRecordMovie(const char* path);
// During a replay: a movie just linked takes its place in the replay's movie list.
void JotReplayNoteLinked(const JotNativeString& name);
// Reset and shutdown: the replay ends, its movie list is emptied, recording stops and the clock is 0.
void JotEndFrameUpdates();
