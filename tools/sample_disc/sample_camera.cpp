// The sample disc's camera shots (see sample_camera.h).
#include "sample_camera.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "math/e_quaternion.h"
#include "resource/e_resource.h"
#include "sample_resources.h"

namespace sampledisc {

namespace {

constexpr f32 kRadiansPerDegree = 3.14159265f / 180.0f;

} // namespace

bool ReadCameraShots(const std::string& sources, std::vector<CameraShot>* out, std::string* problem)
{
    out->clear();
    std::set<std::string> names;
    return ReadSourceFields(sources + "/camera_shots.txt", problem, [&](const auto& fields, const std::string& where) {
        if (!fields.empty() && fields[0] == "sound") {
            long long ms = 0;
            CameraShot* shot = nullptr;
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
        CameraShot shot;
        std::vector<std::string> eye;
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

Bytes CameraShotAnimation(const CameraShot& shot)
{
    EQuaternion turn;
    EQuaternion::FromAngleAxis(turn, EVector3{0.0f, 0.0f, 1.0f}, shot.yawDegrees * kRadiansPerDegree);
    AnimationSpec spec;
    spec.frames = shot.frames;
    spec.framesPerSecond = shot.framesPerSecond;
    spec.startWeight = 1.0f;
    spec.endMode = 1;   // held at its last frame: the shot finishes
    // Constant word 0 stays unused: a channel word of 0 means the channel's default.
    spec.constants = {0.0f, turn.x, turn.y, turn.z, turn.w, shot.eye[0], shot.eye[1], shot.eye[2]};
    AnimationSpec::Track track{};
    track[0] = 1;   // rotation: words 1..4
    track[2] = 5;   // translation: words 5..7
    if (shot.fieldOfViewDegrees != 0.0f) {
        spec.constants.push_back(shot.fieldOfViewDegrees * kRadiansPerDegree);
        track[5] = 8;   // the first scalar: the field of view
    }
    spec.tracks = {track};
    // The camera director queues the sound event whose id is the plain CRC-32 of the marker's text; written in
    // its identifier form (upper case, '_' for any other character) that CRC is the event's resource id.
    constexpr u32 kSoundEventType = 5;
    for (const auto& [ms, name] : shot.sounds) {
        std::string identifier = name;
        for (char& c : identifier)
            c = std::isalnum(u8(c)) ? char(std::toupper(u8(c))) : '_';
        spec.markers.push_back({ms, kSoundEventType, identifier});
    }
    return AnimationFile(spec);
}

Bytes AnimRefQuickData(const std::vector<CameraShot>& shots)
{
    std::vector<std::pair<std::string, u32>> records;
    for (const CameraShot& shot : shots)
        records.emplace_back(shot.name, CameraShotId(shot.name));
    std::sort(records.begin(), records.end());
    return KeyedWordsQuickData("AnimRef", records);
}

} // namespace sampledisc
