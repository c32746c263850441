// What the audio output and the voice library share inside the substitute.
#pragma once

#include <string>

#include "sdk_types.h"

// One 5 ms frame as the mixer makes it: the frame callback, then every running voice decoded, converted and
// mixed into `out` (AX_FRAME_SAMPLES stereo pairs, left first, host order). Silence until AXInit.
void SubAxRunFrame(s16* out);
void SubAxStart();

// Starts writing every buffer played to a WAV file (16-bit stereo, 32 kHz) at `path`, made or emptied; its
// sizes are written after every buffer, so the file is whole whenever the program ends. "" when it started,
// otherwise what is wrong with the path.
std::string SubAudioStartWav(const std::string& path);
void        SubAudioEndWav();   // the sizes written a last time and the file closed
