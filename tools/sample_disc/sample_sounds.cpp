// The sample disc's sample sounds: read from sounds.txt, synthesized, and encoded by our own DSP-ADPCM encoder.
#include "sample_sounds.h"

#include <cmath>
#include <set>

#include "dsp_adpcm_encoder.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// A note name (C4 .. B7, a sharp as C#5) as its frequency, equal temperament with A4 at 440 Hz.
bool SoundNoteFrequency(const std::string& name, f32* out)
{
    // A name's index is its distance in semitones above C, which the pitch number below relies on.
    // Only sharps are listed, so a flat such as "Bb4" is refused.
    static const char* const kNames[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (name.size() < 2)
        return false;
    const char octaveChar = name.back();
    if (octaveChar < '0' || octaveChar > '9')
        return false;
    const std::string pitch = name.substr(0, name.size() - 1);
    for (int i = 0; i < 12; ++i)
        if (pitch == kNames[i]) {
            const int octave = octaveChar - '0';
            if (octave < 1 || octave > 8)
                return false;
            // Twelve numbers an octave, with A4 at 69: (4 + 1) * 12 + 9 = 69 gives exactly 440 Hz,
            // and C5 at 72 gives about 523.25 Hz.
            const int midi = (octave + 1) * 12 + i;
            *out = f32(440.0 * std::pow(2.0, (midi - 69) / 12.0));
            return true;
        }
    return false;
}

std::vector<std::string> SoundWords(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    // The blank added at the end flushes the last word, which would otherwise be lost when the
    // text doesn't end in one.
    for (char c : text + " ") {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// Scales a value so that 1.0 becomes 32767, rounding to the nearest step: 0.5 becomes 16384. The
// clamp comes before the cast because converting a float outside the 16-bit range is undefined.
s16 SoundToSample(f64 value)
{
    const f64 scaled = std::round(value * 32767.0);
    return s16(scaled < -32768.0 ? -32768.0 : (scaled > 32767.0 ? 32767.0 : scaled));
}

} // namespace

// Sounds are appended to `out` without clearing it, and a failure leaves those read before the bad
// line in place. Repeated names and ids are looked for within this one call.
bool ReadSoundSources(const std::string& sources, std::vector<SoundSource>* out, std::string* problem,
                      const char* file)
{
    std::set<std::string> names;
    std::set<u32>         ids;
    return ReadSourceFields(sources + "/" + file, problem, [&](const std::vector<std::string>& f,
                                                                   const std::string& where) {
        SoundSource sound;
        long long rate = 0, loop = 0;
        if (f.size() < 5 || !ParseWhole(f[1], 0, 4000, 48000, &rate) || !ParseWhole(f[2], 0, 0, 1, &loop)) {
            *problem = where + "not \"name<tab>rate<tab>loop<tab>kind<tab>...\" with a rate of 4000 to 48000 Hz";
            return false;
        }
        sound.name = f[0];
        // The prefix is checked separately because the base 16 parse alone does not show that it
        // was written. The id starts at 1 since 0 in SoundSource means that none was given.
        if (const size_t equals = f[0].find('='); equals != std::string::npos) {
            long long id = 0;
            sound.name = f[0].substr(0, equals);
            if (sound.name.empty() || f[0].compare(equals + 1, 2, "0x") != 0
                || !ParseWhole(f[0].substr(equals + 1), 16, 1, 0xFFFFFFFFll, &id)) {
                *problem = where + "a name with an id is \"NAME=0xID\" with an id other than 0";
                return false;
            }
            sound.id = u32(id);
        }
        sound.rate = u32(rate);
        sound.loop = loop != 0;
        sound.kind = f[3];
        if (!names.insert(sound.name).second) {
            *problem = where + "the sound \"" + sound.name + "\" is given twice";
            return false;
        }
        // The check uses the final id, so it also catches a given id that equals the one derived
        // from another sound's name.
        if (!ids.insert(SoundId(sound)).second) {
            *problem = where + "the id of \"" + sound.name + "\" is given twice";
            return false;
        }
        long long whole = 0;
        if (sound.kind == "tone") {
            if (f.size() != 7 || !ParseReal(f[4], 20.0f, 16000.0f, &sound.frequency)
                || !ParseWhole(f[5], 0, 1, 10000, &whole) || !ParseReal(f[6], 0.0f, 1.0f, &sound.amplitude)) {
                *problem = where + "a tone is \"frequency (20 to 16000 Hz)<tab>length (1 to 10000 ms)<tab>amplitude (0 to 1)\"";
                return false;
            }
            sound.lengthMs = u32(whole);
        } else if (sound.kind == "noise") {
            long long seed = 0;
            if (f.size() != 7 || !ParseWhole(f[4], 0, 1, 10000, &whole) || !ParseReal(f[5], 0.0f, 1.0f, &sound.amplitude)
                || !ParseWhole(f[6], 0, 0, 0xFFFFFFFFll, &seed)) {
                *problem = where + "a noise is \"length (1 to 10000 ms)<tab>amplitude (0 to 1)<tab>seed\"";
                return false;
            }
            sound.lengthMs = u32(whole);
            sound.seed = u32(seed);
        } else if (sound.kind == "jingle") {
            if (f.size() != 7 || !ParseWhole(f[4], 0, 1, 2000, &whole) || !ParseReal(f[5], 0.0f, 1.0f, &sound.amplitude)) {
                *problem = where + "a jingle is \"note length (1 to 2000 ms)<tab>amplitude (0 to 1)<tab>notes\"";
                return false;
            }
            sound.lengthMs = u32(whole);
            // Notes are turned into frequencies while reading, so a misspelt one is reported with
            // its line and synthesis needs no error path.
            for (const std::string& note : SoundWords(f[6])) {
                f32 frequency = 0.0f;
                if (!SoundNoteFrequency(note, &frequency)) {
                    *problem = where + "\"" + note + "\" is not a note (C1 to B8, sharps as C#5)";
                    return false;
                }
                sound.notes.push_back(frequency);
            }
            // A notes field without words passes the loop above untouched and is caught here.
            if (sound.notes.empty()) {
                *problem = where + "a jingle needs at least one note";
                return false;
            }
        } else {
            *problem = where + "\"" + sound.kind + "\" is not a kind of sound (tone, noise or jingle)";
            return false;
        }
        out->push_back(sound);
        return true;
    });
}

std::vector<s16> SynthesizeSound(const SoundSource& sound)
{
    constexpr f64 kTwoPi = 6.283185307179586;
    const f64 rate = f64(sound.rate);
    // The count rounds down: 250 ms at 32000 Hz is 8000 samples. For a jingle this is the length
    // of one note.
    const u32 length = u32(u64(sound.lengthMs) * sound.rate / 1000);
    std::vector<s16> out;
    if (sound.kind == "tone") {
        // A looped tone gets no fade, since a dip at both ends would be heard at each repeat. At
        // 32000 Hz the fade is 160 samples.
        const u32 fade = sound.loop ? 0 : sound.rate / 200;   // 5 ms
        for (u32 i = 0; i < length; ++i) {
            f64 envelope = 1.0;
            // The ramps start from 0 on the first sample and reach 0 on the last, which avoids a
            // click at either end. When the tone is too short for both, the rising ramp takes
            // precedence.
            if (fade && i < fade)
                envelope = f64(i) / fade;
            else if (fade && length - i <= fade)
                envelope = f64(length - 1 - i) / fade;
            out.push_back(SoundToSample(sound.amplitude * envelope * std::sin(kTwoPi * sound.frequency * f64(i) / rate)));
        }
    } else if (sound.kind == "noise") {
        // Unsigned arithmetic wraps, so a given seed yields the same noise on each run. The added
        // 1 gives seed 0 a nonzero start.
        u32 state = sound.seed * 2654435761u + 1;
        for (u32 i = 0; i < length; ++i) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the state, shifted down by half their range, give a value from -1
            // up to just below 1. The next line fades it linearly towards silence.
            const f64 white = f64(s32(state >> 8) - 0x800000) / f64(0x800000);
            out.push_back(SoundToSample(sound.amplitude * white * (1.0 - f64(i) / length)));
        }
    } else {
        // Notes are laid end to end, each restarting its phase and envelope, so three notes of 200
        // ms make 600 ms in all.
        for (f32 frequency : sound.notes)
            for (u32 i = 0; i < length; ++i) {
                // The decay falls to about 0.05 by the end of the note, while the minimum adds a 2
                // ms rise from 0 that softens the attack. Rates accepted by ReadSoundSources start
                // at 4000, so the integer division gives at least 8 and never 0.
                const f64 envelope = std::exp(-3.0 * f64(i) / length) * std::min(1.0, f64(i) / (rate / 500));
                out.push_back(SoundToSample(sound.amplitude * envelope * std::sin(kTwoPi * frequency * f64(i) / rate)));
            }
    }
    return out;
}

streamtest::Bytes SoundPayload(const SoundSource& sound)
{
    return dspadpcm::EncodePayload(SynthesizeSound(sound), sound.rate, sound.loop);
}

// An id given in the source wins over the one derived from the name. ReadSoundSources relies on
// this for its duplicate check, so `id` must be set before the call.
u32 SoundId(const SoundSource& sound) { return sound.id ? sound.id : EResourceNameToId(sound.name.c_str()); }

} // namespace sampledisc
