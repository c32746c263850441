// The people's animations of the sample disc (animations.txt): each an animation of bone curves, written in the
// animation's stored form.
//
// The source is open to more lines of an animation: every line after an "animation" line, up to the next one,
// belongs to that animation, and the reader takes each by its first word.
#pragma once

#include <string>
#include <vector>

#include "sample_resources.h"

namespace sampledisc {

struct AnimationSource {
    struct Animation {
        u32           id = 0;
        std::string   what;
        AnimationSpec spec;          // frames, rate, looping, the curves of its keys and its markers
        std::vector<s32> entries;    // the entries of the people's animation table that name it
        bool          preload = false;   // carried by the lot's preload data sets: resident once the lot loads
    };
    std::vector<Animation> animations;

    // The people's animation table (table 150): each entry's animation id, 0 for an entry nothing names.
    std::vector<u32> PersonTable() const;
};

// False (with the reason) when animations.txt cannot be read or a line is not as the file's head says.
bool ReadAnimationSource(const std::string& sources, AnimationSource* out, std::string* problem);

} // namespace sampledisc
