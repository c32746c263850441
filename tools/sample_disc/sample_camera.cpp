// The sample disc's camera shots (see sample_camera.h).
#include "sample_camera.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "anim/e_animnodedata.h"
#include "math/e_matrix.h"
#include "math/e_quaternion.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

// Reads camera shots from camera_shots.txt and builds their animations and the table that names
// them. A still shot is stored as constants, a flight as curves sampled from CameraShotFrame and
// CameraBoneRotation. ReadCameraShots enforces the ranges the builders depend on, such as a frame
// count above zero and views that are not vertical. The animation ids in the table come from
// CameraShotId, so an animation must be stored under that same id to be found.
constexpr f32 kRadiansPerDegree = 3.14159265f / 180.0f;

} // namespace

// A line is tried as "sound", then as "flight", and anything else must be a valid "shot". `out` is
// cleared first and keeps the shots read before a refused line.
bool ReadCameraShots(const std::string& sources, std::vector<CameraShot>* out, std::string* problem)
{
    out->clear();
    std::set<std::string> names;
    return ReadSourceFields(sources + "/camera_shots.txt", problem, [&](const auto& fields, const std::string& where) {
        if (!fields.empty() && fields[0] == "sound") {
            long long ms = 0;
            CameraShot* shot = nullptr;
            // The field count is tested inside the loop, so a line of the wrong length leaves
            // `shot` null and the next test stops before it reads fields 2 and 3. The pointer is
            // used for this line only, since a later push_back may move the shots.
            for (CameraShot& s : *out)
                if (fields.size() == 4 && s.name == fields[1])
                    shot = &s;
            if (!shot || !ParseWhole(fields[2], 0, 0, 3600000, &ms) || fields[3].empty()) {
                *problem = where + "not \"sound<tab>SHOT<tab>MILLISECONDS<tab>EVENT\" of a shot given before";
                return false;
            }
            shot->sounds.emplace_back(u32(ms), fields[3]);
            return true;
        }
        if (!fields.empty() && fields[0] == "flight") {
            CameraShot shot;
            shot.flight = true;
            f32 frames = 0.0f;
            // The count comes first to guard the reads after it. A flight needs at least 2 frames,
            // one for each end of its path, and the floor test demands a whole number: 90 passes,
            // 90.5 does not.
            const bool ok = fields.size() == 9 && !fields[1].empty() &&
                            ParseReal(fields[2], 2.0f, 3600.0f, &frames) && frames == std::floor(frames) &&
                            ParseReal(fields[3], 1.0f, 120.0f, &shot.framesPerSecond) &&
                            ParseReals(fields[4], 3, -1000.0f, 1000.0f, shot.fromEye) &&
                            ParseReals(fields[5], 3, -1000.0f, 1000.0f, shot.fromLook) &&
                            ParseReals(fields[6], 3, -1000.0f, 1000.0f, shot.eye) &&
                            ParseReals(fields[7], 3, -1000.0f, 1000.0f, shot.toLook) &&
                            ParseReal(fields[8], 0.0f, 170.0f, &shot.fieldOfViewDegrees);
            // A camera must look somewhere other than where it stands, and not straight up or down (the
            // world's up then gives it no side).
            const auto looksAside = [](const f32* eye, const f32* look) {
                // Measures the horizontal distance only: an eye at (0, 0, 5) looking at (0, 0, 1)
                // gives 0 and is refused, while a look-at point of (1, 0, 1) gives 1 and passes.
                return std::hypot(look[0] - eye[0], look[1] - eye[1]) > 0.01f;
            };
            // The insert comes last, so a name is recorded only once the rest of the line is good;
            // it fails when a shot of either kind already has the name.
            if (!ok || !looksAside(shot.fromEye, shot.fromLook) || !looksAside(shot.eye, shot.toLook) ||
                !names.insert(fields[1]).second) {
                *problem = where + "not \"flight<tab>NAME<tab>FRAMES<tab>FPS<tab>X Y Z<tab>X Y Z<tab>X Y Z<tab>X Y Z"
                                   "<tab>FOV\" of a new name within the ranges, each view looking aside";
                return false;
            }
            shot.name = fields[1];
            shot.frames = u32(frames);
            out->push_back(shot);
            return true;
        }
        CameraShot shot;
        std::vector<std::string> eye;
        // The eye is split here and its words are parsed below; a line of the wrong length leaves
        // the list empty.
        if (fields.size() == 7) {
            std::stringstream words(fields[4]);
            for (std::string word; words >> word;)
                eye.push_back(word);
        }
        f32 frames = 0.0f;
        bool ok = fields.size() == 7 && fields[0] == "shot" && !fields[1].empty() && eye.size() == 3 &&
                  ParseReal(fields[2], 1.0f, 3600.0f, &frames) && frames == std::floor(frames) &&
                  ParseReal(fields[3], 1.0f, 120.0f, &shot.framesPerSecond) &&
                  ParseReal(fields[5], -360.0f, 360.0f, &shot.yawDegrees) &&
                  ParseReal(fields[6], 0.0f, 170.0f, &shot.fieldOfViewDegrees);
        // Runs only while `ok` holds, which guarantees three words in `eye`, and stops at the
        // first bad number.
        for (size_t i = 0; ok && i < 3; ++i)
            ok = ParseReal(eye[i], -1000.0f, 1000.0f, &shot.eye[i]);
        if (!ok || !names.insert(fields[1]).second) {
            *problem = where + "not \"shot<tab>NAME<tab>FRAMES<tab>FPS<tab>X Y Z<tab>YAW<tab>FOV\" of a new name "
                               "within the ranges";
            return false;
        }
        shot.name = fields[1];
        shot.frames = u32(frames);
        out->push_back(shot);
        return true;
    });
}

u32 CameraShotId(const std::string& name) { return EResourceNameToId(name.c_str()); }

Bytes CameraSkeleton() { return SkeletonFile({"camera"}); }

// Both points move by the same eased share. With 61 frames, frame 15 gives t 0.25 and s 0.15625,
// so the camera has covered about 16 percent of its way after a quarter of the time.
void CameraShotFrame(const CameraShot& shot, f32 frame, f32 eye[3], f32 look[3])
{
    // The last frame is frames - 1, so that it lands exactly on the end. A single frame would
    // divide by zero, hence the 1.
    const f32 last = shot.frames > 1 ? f32(shot.frames - 1) : 1.0f;
    const f32 t = std::clamp(frame / last, 0.0f, 1.0f);
    const f32 s = t * t * (3.0f - 2.0f * t);   // eased in and out: the flight starts and ends at rest
    for (int i = 0; i < 3; ++i) {
        eye[i] = shot.fromEye[i] + (shot.eye[i] - shot.fromEye[i]) * s;
        look[i] = shot.fromLook[i] + (shot.toLook[i] - shot.fromLook[i]) * s;
    }
}

// Needs `look` to be off the vertical through `eye`, because the up vector is fixed at z. The
// reader makes sure of this at both ends of a flight.
EQuaternion CameraBoneRotation(const f32 eye[3], const f32 look[3])
{
    EMatrix4 frame;
    EMatrix4::SetLookAt(frame, EVector3{eye[0], eye[1], eye[2]}, EVector3{look[0], look[1], look[2]},
                        EVector3{0.0f, 0.0f, 1.0f});
    EQuaternion q;
    EQuaternion::FromMatrix(q, frame);
    return q;
}

namespace {

constexpr u32 kFlightKeyStep = 5;   // frames between a flight's keys: the decoder's blend is smooth between them

// The camera director queues the sound event whose id is the plain CRC-32 of the marker's text; written in its
// identifier form (upper case, '_' for any other character) that CRC is the event's resource id.
void AddSoundMarkers(const CameraShot& shot, AnimationSpec* spec)
{
    constexpr u32 kSoundEventType = 5;
    for (const auto& [ms, name] : shot.sounds) {
        std::string identifier = name;
        // Works on a copy, so the shot keeps its name as written: "door-bell 2" becomes
        // "DOOR_BELL_2". The cast to u8 matters because the character functions are undefined for
        // negative values.
        for (char& c : identifier)
            c = std::isalnum(u8(c)) ? char(std::toupper(u8(c))) : '_';
        spec->markers.push_back({ms, kSoundEventType, identifier});
    }
}

void AddFlight(const CameraShot& shot, AnimationSpec* spec)
{
    AnimationSpec::VectorCurve path;
    path.channel = EAnimNodeDataPos::kTranslation;
    AnimationSpec::RotationCurve turn;
    // The step is capped at the last frame, so the end always gets a key: 13 frames give keys at
    // 0, 5, 10 and 12. At least one frame is required, as frames - 1 is unsigned and would wrap at
    // zero.
    for (u32 frame = 0;; frame = std::min(frame + kFlightKeyStep, shot.frames - 1)) {
        f32 eye[3], look[3];
        CameraShotFrame(shot, f32(frame), eye, look);
        path.keys.push_back({frame, {eye[0], eye[1], eye[2]}});
        // Both curves are keyed at the same frames, so position and rotation match at each key.
        turn.keys.push_back({frame, CameraBoneRotation(eye, look)});
        if (frame == shot.frames - 1)
            break;
    }
    spec->curves = {path};
    spec->rotations = {turn};
}

} // namespace

Bytes CameraShotAnimation(const CameraShot& shot)
{
    AnimationSpec spec;
    spec.frames = shot.frames;
    spec.framesPerSecond = shot.framesPerSecond;
    spec.startWeight = 1.0f;
    spec.endMode = 1;   // held at its last frame: the shot finishes
    // Constant word 0 stays unused: a channel word of 0 means the channel's default.
    spec.constants = {0.0f};
    // Starts with all channels at 0. A flight leaves rotation and translation that way, since its
    // curves carry them.
    AnimationSpec::Track track{};
    if (shot.flight) {
        AddFlight(shot, &spec);
    } else {
        EQuaternion turn;
        EQuaternion::FromAngleAxis(turn, EVector3{0.0f, 0.0f, 1.0f}, shot.yawDegrees * kRadiansPerDegree);
        spec.constants.insert(spec.constants.end(), {turn.x, turn.y, turn.z, turn.w, shot.eye[0], shot.eye[1],
                                                     shot.eye[2]});
        track[EAnimNodeDataPos::kRotation] = 1;      // words 1..4
        track[EAnimNodeDataPos::kTranslation] = 5;   // words 5..7
    }
    if (shot.fieldOfViewDegrees != 0.0f) {
        // The index is taken before the push, so it names the word about to be added: 8 after a
        // still shot's seven values, 1 for a flight.
        track[EAnimNodeDataPos::kScalar0] = u32(spec.constants.size());   // the first scalar: the field of view
        spec.constants.push_back(shot.fieldOfViewDegrees * kRadiansPerDegree);
    }
    spec.tracks = {track};
    AddSoundMarkers(shot, &spec);
    return AnimationFile(spec);
}

Bytes AnimRefQuickData(const std::vector<CameraShot>& shots)
{
    std::vector<std::pair<std::string, u32>> records;
    for (const CameraShot& shot : shots)
        records.emplace_back(shot.name, CameraShotId(shot.name));
    // Pairs sort by name first, and since the reader refuses repeated names the ids never decide
    // the order.
    std::sort(records.begin(), records.end());
    return KeyedWordsQuickData("AnimRef", records);
}

} // namespace sampledisc
