// Stand-in for the resource prefetcher that later work builds.
#pragma once

#include "base/e_types.h"

class EResourcePrefetcher {
public:
    int  Start();
    void Stop();
};

extern EResourcePrefetcher* gResourcePrefetcher;
