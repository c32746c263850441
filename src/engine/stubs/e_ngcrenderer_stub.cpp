// Stand-in object factories of the console renderer (see stubs/e_renderer_stub.h): textures until the
// console's pools exist; movie players from the console layer's maker.
#include "ngc/e_ngcrenderer.h"

#include "graphics/e_moviebase.h"
#include "stubs/e_renderer_stub.h"

ETexture*          ENgcRenderer::NewTexture() { return ERendererDoubles::NewTexture(); }
void               ENgcRenderer::DeleteTexture(ETexture* texture) { ERendererDoubles::DeleteTexture(texture); }
EMovieBase*        ENgcRenderer::NewMovie(EStream*, u32, u32, u32) { return sMakeMoviePlayer ? sMakeMoviePlayer() : nullptr; }
void               ENgcRenderer::DeleteMovie(EMovieBase* movie) { delete movie; }
