// The per-frame update every movie player shares.
#include "graphics/e_movieplayer.h"

#include "graphics/e_renderer.h"

void EMoviePlayer::Update()
{
    if (!IsDone() && gRenderer)
        gRenderer->DrawMovieThisFrame(this);
}
