// The pixel pipeline's switches (sdk_raster.h).
#include "sdk_raster.h"

#include <atomic>

#include "sub_internal.h"

namespace {
std::atomic<bool> gRasterOn{false};
std::atomic<bool> gQuantise{false};

void ResetRasterSwitches()
{
    gRasterOn = false;
    gQuantise = false;
}
} // namespace

void SubRasterEnable(bool on) { gRasterOn = on; }
bool SubRasterEnabled() { return gRasterOn; }
void SubRasterSetQuantise(bool on) { gQuantise = on; }
bool SubRasterQuantise() { return gQuantise; }

// Each test case starts with the pipeline off, as a fresh process does.
namespace {
const bool kCaseReset = SubAddCaseReset(&ResetRasterSwitches);
} // namespace
