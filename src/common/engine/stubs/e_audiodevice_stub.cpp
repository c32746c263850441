// No audio device, and no sample set, exists until the audio system creates them.
#include "audio/e_audiodevice.h"

EAudioDevice* gAudioDevice;
EResourceSet* gSampleSet;
