// The create-a-character stage's score over the ambient score player (see audio/cakscoresound.h).
#include "audio/cakscoresound.h"

#include "resource/e_resource.h"

// The player hears through one listener, sized before the score is asked for and again after, since a score
// that is resident at once brings its own emitters in the same call.
void CakScoreSound::Play(const char* name)
{
    CakScore::Play(name);
    mPlayer.SetListenerCount(1);
    mPlayer.LoadScore(EResourceNameToId(name));
    mPlayer.SetListenerCount(1);
    mPlayer.Start();
}

void CakScoreSound::Update()
{
    CakScore::Update();
    mPlayer.Update();
}

void CakScoreSound::PlaceListener(const f32* position, const f32* facing)
{
    CakScore::PlaceListener(position, facing);
    mPlayer.SetListener(0, SoundVec{position[0], position[1], position[2]}, SoundVec{facing[0], facing[1], facing[2]});
}

void CakScoreSound::Stop()
{
    CakScore::Stop();
    mPlayer.Stop();
}

CakScore* MakeCakScoreSound(s32 owner) { return new CakScoreSound(owner); }
