// No audio device exists until the audio system creates one.
#include "e_audiodevice.h"

EAudioDevice* gAudioDevice;
