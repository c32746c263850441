// The walls' fixture drawing through the console graphics device with the substitute's pixel pipeline on,
// for the wall pictures.
#pragma once

#include "walls_fixture.h"

#include "ngc/e_gxdevice.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace walltest {

class WallRasterTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubRasterEnable(true);
        SubGxClearFindings();
    }
    void TearDown() override
    {
        SubRasterEnable(false);
        WallTest::TearDown();
    }
};

} // namespace walltest
