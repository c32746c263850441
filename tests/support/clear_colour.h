// The renderer's clear colour as the game leaves it outside live play: black, alpha 255, clearing on.
#pragma once

#include <gtest/gtest.h>

#include "graphics/e_renderer.h"

inline void ExpectClearColourBlack()
{
    ASSERT_NE(gRenderer, nullptr);
    f32 rgb[3] = {1.0f, 1.0f, 1.0f};
    u32 alpha = 0;
    gRenderer->GetClearColor(rgb, &alpha);
    EXPECT_EQ(rgb[0], 0.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_EQ(rgb[2], 0.0f);
    EXPECT_EQ(alpha, 255u);
    EXPECT_EQ(gRenderer->GetClearFlag(), 1u);
}
