// Stand-in prefetcher (replaced by the prefetcher work).
#include "resource/e_resourcekinds.h"

#include "stubs/e_stubtrace.h"

namespace {

EResourcePrefetcher gPrefetcher;

} // namespace

EResourcePrefetcher* gResourcePrefetcher = &gPrefetcher;

int  EResourcePrefetcher::Start() { EStubTrace("prefetcher Start"); return 1; }
void EResourcePrefetcher::Stop() { EStubTrace("prefetcher Stop"); }
