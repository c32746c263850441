// The camera skeleton (one bone, the camera bone) and camera animations built in memory for the tests of the
// camera director and of the code that drives it. No test framework here.
#pragma once

#include <initializer_list>
#include <memory>
#include <tuple>

#include "anim/e_pooledarray.h"
#include "anim_player_builders.h"
#include "camera/lotcamera.h"

namespace cameraanimtest {

// The camera skeleton in the characters set.
inline ERCharacter* CameraSkeleton(animtest::Resources& resources)
{
    return resources.Character(LotCamera::kCameraSkeleton, {{-1, EVector3{0.0f, 0.0f, 0.0f}}});
}

// An animation of `frames` frames whose camera bone stands still at `eye` looking down -z turned by `yaw`
// radians about z, held at its end (end mode 1) so that it finishes.
inline ERAnim* StillShot(animtest::Resources& resources, u32 id, u32 frames, const EVector3& eye, f32 yaw)
{
    ERAnim* anim = resources.Anim(id, frames, 1);
    anim->framesPerSecond = 60.0f;
    anim->valueD = 1.0f;
    anim->byteG = 1;
    animtest::SetConstant(*anim, 0, EAnimNodeDataPos::kTranslation, {eye.x, eye.y, eye.z});
    animtest::SetRotation(*anim, 0, EVector3{0.0f, 0.0f, 1.0f}, yaw);
    return anim;
}

// A camera animation's markers, the director's events: time in milliseconds, event type, parameter text. Null
// when the array cannot be made that long.
inline std::unique_ptr<PooledArray> Markers(std::initializer_list<std::tuple<u32, u32, const char*>> list)
{
    auto records = std::make_unique<PooledArray>();
    if (!records->Resize(u32(list.size())))
        return nullptr;
    u32 i = 0;
    for (const auto& [time, type, name] : list)
        (*records)[i++] = {time, type, name};
    return records;
}

} // namespace cameraanimtest
