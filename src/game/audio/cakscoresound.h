// The create-a-character stage's score over the ambient score player: what the application installs as the
// stage's score maker (cak/cakmode.h). Application thread only.
#pragma once

#include "audio/ambientscoreplayer.h"
#include "cak/cakmode.h"

class CakScoreSound : public CakScore {
public:
    explicit CakScoreSound(s32 owner) : mPlayer(owner) {}

    void Play(const char* name) override;      // one listener, the score asked for by name, started
    void Update() override;
    void PlaceListener(const f32* position, const f32* facing) override;
    void Stop() override;

    const AmbientScorePlayer& GetPlayer() const { return mPlayer; }

private:
    AmbientScorePlayer mPlayer;
};

// A stage score of the given owner (the stage's maker).
CakScore* MakeCakScoreSound(s32 owner);
