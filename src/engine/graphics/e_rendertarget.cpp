// The platform-neutral render target (see e_rendertarget.h).
#include "graphics/e_rendertarget.h"

#include <cstring>

// Copies a target's description into its fields and derives its bounds from them; Init changes
// nothing when given null.
int ERenderTargetBase::Init(const u32* description)
{
    if (!description)
        return 0;
    mWidth = s32(description[0]);
    mHeight = s32(description[1]);
    mFlags = description[2];
    // Copied as bits because the words hold floats: a numeric conversion would turn 0x3F800000
    // into about 1.07e9 instead of 1.0.
    for (u32 i = 0; i < 3; ++i)
        std::memcpy(&mClearColor[i], &description[3 + i], sizeof(f32));
    mWords[0] = description[6];
    mWords[1] = description[7];
    return 1;
}

void ERenderTargetBase::GetRect(f32* out, u32) const
{
    out[0] = 0.0f;
    out[1] = 0.0f;
    out[2] = f32(mWidth - 1);
    out[3] = f32(mHeight - 1);
}
