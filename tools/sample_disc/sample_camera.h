// The sample disc's camera shots (camera_shots.txt): the camera skeleton, one camera animation a shot and
// the "AnimRef" quick data that names them, in the stored forms the engine's readers take.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "byte_builders.h"

namespace sampledisc {

struct CameraShot {
    std::string name;
    u32         frames = 0;
    f32         framesPerSecond = 0.0f;
    f32         eye[3] = {0.0f, 0.0f, 0.0f};
    f32         yawDegrees = 0.0f;
    f32         fieldOfViewDegrees = 0.0f;   // 0: none given
    std::vector<std::pair<u32, std::string>> sounds;   // (milliseconds, sound event name) the shot queues
};

// Reads `sources`/camera_shots.txt; false (with the reason) when it cannot be read, a line is malformed, a
// name is given twice or a number is out of its range.
bool ReadCameraShots(const std::string& sources, std::vector<CameraShot>* out, std::string* problem);

// The id of a shot's animation: its name as an identifier.
u32 CameraShotId(const std::string& name);

// The camera skeleton: one root bone "camera" at rest at the origin ("CHRC" version 9).
streamtest::Bytes CameraSkeleton();

// A shot's animation ("ANIM" version 18): one bone track whose rotation, translation and first scalar (the
// field of view in radians; absent when none is given) are constants.
streamtest::Bytes CameraShotAnimation(const CameraShot& shot);

// The quick data whose element "AnimRef" holds one 4-byte record a shot (keys in ascending order): the id of
// its animation.
streamtest::Bytes AnimRefQuickData(const std::vector<CameraShot>& shots);

} // namespace sampledisc
