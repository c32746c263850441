// Test main shared by every test program: the console substitute runs on its virtual clock, so threaded and
// timed code runs deterministically, and death tests re-run the program instead of forking a threaded one.
#include <gtest/gtest.h>
#include "sub_host.h"

int main(int argc, char** argv)
{
    SubConfig().virtualClock = true;
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    return RUN_ALL_TESTS();
}
