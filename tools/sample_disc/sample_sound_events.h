// The sample disc's sound events and their scripts (sound_events.txt): each event's settings by name, its
// sound lists by sample name and the track it runs, written as "SEVT" and "STRD" resources.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct SoundEventSource {
    std::string                           name;
    std::string                           track;
    u8                                    number = 1;
    u8                                    position = 0, priority = 0, category = 0;
    u16                                   volume = 1024;
    u8                                    chance = 100, loop = 0, duck = 0, noRestart = 0, silence = 0;
    u8                                    nearByte = 0, farByte = 0;
    std::vector<std::vector<std::string>> lists;   // sample names; "stream:NAME" for a stream
};

struct SoundTrackSource {
    std::string      name;
    std::vector<u32> words;
};

// Reads `sources`/sound_events.txt; false (with the reason) when it cannot be read, a line is malformed, a
// name is given twice, a field is unknown or out of its range, or an event names a track the file lacks.
bool ReadSoundEventSources(const std::string& sources, std::vector<SoundEventSource>* events,
                           std::vector<SoundTrackSource>* tracks, std::string* problem);

// The stored resources; their ids are their names'.
streamtest::Bytes SoundEventResource(const SoundEventSource& event);
streamtest::Bytes SoundTrackResource(const SoundTrackSource& track);
u32               SoundSourceId(const std::string& name);

} // namespace sampledisc
