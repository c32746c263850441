// The sample disc's sample sounds (sounds.txt): tones, noise bursts and jingles given as note lists, each with
// its rate and loop flag, synthesized here and written through our own DSP-ADPCM encoder as "samples"
// payloads.
#pragma once

#include <string>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct SoundSource {
    std::string      name;
    u32              id = 0;        // given in the source ("NAME=0xID"); 0: the name's id
    u32              rate = 0;
    bool             loop = false;
    std::string      kind;          // "tone", "noise" or "jingle"
    f32              frequency = 0.0f;
    u32              lengthMs = 0;  // the whole sound; a jingle's a note
    f32              amplitude = 0.0f;
    u32              seed = 0;
    std::vector<f32> notes;         // a jingle's frequencies
};

// Reads `sources`/`file` (sounds.txt by default; the music streams' music.txt has the same form); false (with
// the reason) when it cannot be read, a line is malformed, a name or an id is given twice or a number is out of
// its range. A name may carry the resource's id after it ("HUD_UI_BACK_SAMPLE=0x048AE94F"): the sounds the
// game plays by a fixed id rather than by its name's.
bool ReadSoundSources(const std::string& sources, std::vector<SoundSource>* out, std::string* problem,
                      const char* file = "sounds.txt");

// The sound's 16-bit samples at its rate.
std::vector<s16> SynthesizeSound(const SoundSource& sound);

// Its "samples" payload, which is also the form of a mono entry of the stream archive: the DSP-ADPCM header
// and frames of the synthesized sound; its id is the one the source gives, else its name's.
streamtest::Bytes SoundPayload(const SoundSource& sound);
u32               SoundId(const SoundSource& sound);

} // namespace sampledisc
