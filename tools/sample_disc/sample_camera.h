// The sample disc's camera shots (camera_shots.txt): the camera skeleton, one camera animation a shot and
// the "AnimRef" quick data that names them, in the stored forms the engine's readers take.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "byte_builders.h"
#include "math/e_quaternion.h"

namespace sampledisc {

struct CameraShot {
    std::string name;
    u32         frames = 0;
    f32         framesPerSecond = 0.0f;
    f32         eye[3] = {0.0f, 0.0f, 0.0f};  // a flight's: where it ends
    f32         yawDegrees = 0.0f;
    f32         fieldOfViewDegrees = 0.0f;   // 0: none given
    // A flight moves the camera from `fromEye`, looking at `fromLook`, to `eye`, looking at `toLook`, easing
    // in and out; a still shot (flight false) looks straight down from `eye`.
    bool        flight = false;
    f32         fromEye[3] = {0.0f, 0.0f, 0.0f};
    f32         fromLook[3] = {0.0f, 0.0f, 0.0f};
    f32         toLook[3] = {0.0f, 0.0f, 0.0f};
    std::vector<std::pair<u32, std::string>> sounds;   // (milliseconds, sound event name) the shot queues
};

// Reads `sources`/camera_shots.txt; false (with the reason) when it cannot be read, a line is malformed, a
// name is given twice or a number is out of its range.
bool ReadCameraShots(const std::string& sources, std::vector<CameraShot>* out, std::string* problem);

// The id of a shot's animation: its name as an identifier.
u32 CameraShotId(const std::string& name);

// The camera skeleton: one root bone "camera" at rest at the origin ("CHRC" version 9).
streamtest::Bytes CameraSkeleton();

// A shot's animation ("ANIM" version 18): one bone track whose first scalar (the field of view in radians;
// absent when none is given) is a constant, as are a still shot's rotation and translation; a flight's are
// curves keyed every few frames along its eased path.
streamtest::Bytes CameraShotAnimation(const CameraShot& shot);

// Where a flight's camera stands and looks at `frame` (0 .. frames - 1): its eye and look-at point eased from
// the start's to the end's (smoothstep), as its animation's keys hold them.
void CameraShotFrame(const CameraShot& shot, f32 frame, f32 eye[3], f32 look[3]);

// The rotation of a camera bone standing at `eye` and looking at `look` with the world's up (z), as the camera
// director reads a bone's frame (its third row points from the look-at point back to the eye).
EQuaternion CameraBoneRotation(const f32 eye[3], const f32 look[3]);

// The quick data whose element "AnimRef" holds one 4-byte record a shot (keys in ascending order): the id of
// its animation.
streamtest::Bytes AnimRefQuickData(const std::vector<CameraShot>& shots);

} // namespace sampledisc
