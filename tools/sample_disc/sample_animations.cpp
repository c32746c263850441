// The people's animations of the sample disc (see sample_animations.h).
#include "sample_animations.h"

#include "anim/e_animnodedata.h"

#include <sstream>
#include <string>

namespace sampledisc {

namespace {

// "X Y Z": three numbers within a body's reach.
bool ParseVector(const std::string& text, f32 out[3]) { return ParseReals(text, 3, -10.0f, 10.0f, out); }

// A key of the animation's curve of that bone and channel, the curve made at its first key; false when the key
// does not come after the curve's last.
bool AddKey(AnimationSpec& spec, u32 bone, u32 channel, const AnimationSpec::VectorKey& key)
{
    // The pointer leads into spec.curves and is good only until that vector grows, so it is not
    // kept beyond this call.
    AnimationSpec::VectorCurve* curve = nullptr;
    for (AnimationSpec::VectorCurve& c : spec.curves)
        if (c.bone == bone && c.channel == channel)
            curve = &c;
    if (!curve) {
        // A curve has to start at frame 0, so a first key at any other frame is refused before a
        // curve is made for it.
        if (key.frame != 0)
            return false;
        spec.curves.push_back(AnimationSpec::VectorCurve{bone, channel, 16, {}});
        // Taken after the push_back, which may have moved the curves to new memory.
        curve = &spec.curves.back();
    } else if (key.frame <= curve->keys.back().frame) {
        // An equal frame is refused too: after keys at 0 and 10, another key at 10 fails and the
        // curve stays as it was.
        return false;
    }
    curve->keys.push_back(key);
    return true;
}

// The highest table entry an "entries" line may name, which bounds the table that PersonTable
// builds to 512 ids.
constexpr long long kMaxPersonEntry = 511;

} // namespace

// The table grows to the highest entry named, and the gaps hold 0: entries 1 and 4 give five ids,
// with 0 at 0, 2 and 3. Without any entries it is empty. The reader lets an entry be named once,
// so no id here overwrites another.
std::vector<u32> AnimationSource::PersonTable() const
{
    std::vector<u32> table;
    for (const Animation& animation : animations)
        for (s32 entry : animation.entries) {
            if (table.size() <= size_t(entry))
                table.resize(size_t(entry) + 1, 0);
            table[size_t(entry)] = animation.id;
        }
    return table;
}

// An "animation" line appends a new animation, and the lines after it change the last one in the
// list. Rules that can be judged on a single line are checked there; whether a curve reaches the
// last frame is known only when the file ends, so that check follows the reading.
bool ReadAnimationSource(const std::string& sources, AnimationSource* out, std::string* problem)
{
    *out = AnimationSource{};
    const std::string path = sources + "/animations.txt";
    const bool read = ReadSourceFields(path, problem, [&](const auto& fields, const std::string& where) {
        if (fields[0] == "animation") {
            long long id = 0, frames = 0;
            AnimationSource::Animation animation;
            // At least two frames are required, so that frame 0 and the last frame differ and a
            // curve can hold a key at both. It also keeps the later `frames - 1` from wrapping
            // below zero.
            if (fields.size() != 5 || !ParseWhole(fields[1], 16, 1, 0xFFFFFFFFll, &id) ||
                !ParseWhole(fields[2], 10, 2, 100000, &frames) ||
                !ParseReal(fields[3], 1.0f, 1000.0f, &animation.spec.framesPerSecond) || fields[4].empty()) {
                *problem = where + "not \"animation<tab>ID<tab>FRAMES<tab>FPS<tab>WHAT\"";
                return false;
            }
            animation.id = u32(id);
            animation.what = fields[4];
            animation.spec.frames = u32(frames);
            animation.spec.startWeight = 1.0f;
            animation.spec.endMode = 0;              // loops
            out->animations.push_back(animation);
            return true;
        }
        if (out->animations.empty()) {
            *problem = where + "a line before the first \"animation\" line";
            return false;
        }
        AnimationSpec& spec = out->animations.back().spec;
        if (fields[0] == "translation") {
            long long bone = 0, frame = 0;
            AnimationSpec::VectorKey key;
            // Frames count from 0, so an animation of 30 frames takes keys at 0 to 29.
            if (fields.size() != 4 || !ParseWhole(fields[1], 10, 0, 255, &bone) ||
                !ParseWhole(fields[2], 10, 0, spec.frames - 1, &frame) || !ParseVector(fields[3], key.value)) {
                *problem = where + "not \"translation<tab>BONE<tab>FRAME<tab>X Y Z\" with FRAME below the frames";
                return false;
            }
            key.frame = u32(frame);
            if (!AddKey(spec, u32(bone), EAnimNodeDataPos::kTranslation, key)) {
                *problem = where + "the bone's keys start at frame 0 and go up";
                return false;
            }
            return true;
        }
        if (fields[0] == "entries") {
            std::vector<s32>& entries = out->animations.back().entries;
            // A line with the wrong number of fields is read as empty text, so it adds no entry.
            std::stringstream words(fields.size() == 2 ? fields[1] : std::string());
            for (std::string word; words >> word;) {
                long long entry = 0;
                if (!ParseWhole(word, 10, 1, kMaxPersonEntry, &entry)) {
                    *problem = where + "not \"entries<tab>ENTRY ...\" with entries 1 to " +
                               std::to_string(kMaxPersonEntry);
                    return false;
                }
                // The search covers this animation as well, including the words already taken from
                // this line, so "5 5" fails at its second word. One table entry can hold just one
                // animation id.
                for (const AnimationSource::Animation& animation : out->animations)
                    for (s32 taken : animation.entries)
                        if (taken == s32(entry)) {
                            *problem = where + "entry " + word + " names an animation already";
                            return false;
                        }
                entries.push_back(s32(entry));
            }
            if (entries.empty()) {
                *problem = where + "an \"entries\" line names no entry";
                return false;
            }
            return true;
        }
        if (fields[0] == "preload") {
            if (fields.size() != 1 || out->animations.back().preload) {
                *problem = where + "not one \"preload\" line, alone, for the animation";
                return false;
            }
            out->animations.back().preload = true;
            return true;
        }
        if (fields[0] == "travel") {
            f32 distance = 0.0f;
            // A negative distance is allowed and moves the root the other way along y.
            if (fields.size() != 2 || !ParseReal(fields[1], -10.0f, 10.0f, &distance) || distance == 0.0f) {
                *problem = where + "not \"travel<tab>DISTANCE\" with a distance other than 0";
                return false;
            }
            // The root's travel measures the walk: the pose holds the root where it starts on x and y.
            const AnimationSpec::VectorKey start{0, {0.0f, 0.0f, 0.0f}};
            // The second key lies on the last frame, as the check at the end of the reading
            // demands. With 30 frames and a distance of 1.5 the root goes from (0, 0, 0) at frame
            // 0 to (0, 1.5, 0) at frame 29.
            const AnimationSpec::VectorKey end{spec.frames - 1, {0.0f, distance, 0.0f}};
            // Bone 0 is the root. If it already has a translation curve, the key at frame 0 cannot
            // come after that curve's last and AddKey refuses it. In the same way a later
            // "translation" line for bone 0 fails, because the curve already ends at the last
            // frame.
            if (!AddKey(spec, 0, EAnimNodeDataPos::kTranslation, start) ||
                !AddKey(spec, 0, EAnimNodeDataPos::kTranslation, end)) {
                *problem = where + "the root already has keys";
                return false;
            }
            spec.playbackFlags = 0x3;
            return true;
        }
        if (fields[0] == "marker") {
            long long time = 0, type = 0;
            if (fields.size() != 4 || !ParseWhole(fields[1], 10, 0, 0x7FFFFFFF, &time) ||
                !ParseWhole(fields[2], 10, 0, 255, &type) || fields[3].empty()) {
                *problem = where + "not \"marker<tab>TIME<tab>TYPE<tab>TEXT\"";
                return false;
            }
            // Two markers may share a time; only a step backwards is refused.
            if (!spec.markers.empty() && u32(time) < spec.markers.back().timeMs) {
                *problem = where + "the animation's markers come in ascending time";
                return false;
            }
            spec.markers.push_back({u32(time), u32(type), fields[3]});
            return true;
        }
        *problem = where + "not a line of animations.txt";
        return false;
    });
    if (!read)
        return false;
    // An animation without curves passes. One that has them must carry each to its last frame:
    // with 30 frames, a curve whose keys stop at 20 is refused here.
    for (const AnimationSource::Animation& animation : out->animations)
        for (const AnimationSpec::VectorCurve& curve : animation.spec.curves)
            if (curve.keys.size() < 2 || curve.keys.back().frame != animation.spec.frames - 1) {
                *problem = path + ": a curve of animation " + animation.what +
                           " has fewer than two keys or does not end at its last frame";
                return false;
            }
    return true;
}

} // namespace sampledisc
