// The sample disc's compressed animation curves (tools/sample_disc/sample_resources.cpp): the vector and the
// rotation curve writers take the same keys and refuse the same ones, so that an animation with a curve the
// decoders could not read is never written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "sample_resources.h"

namespace sample_curves_test {

using sampledisc::AnimationSpec;

// An animation of one bone whose translation or rotation is a curve of keys at `frames`, `components` bits a
// component.
AnimationSpec WithCurve(bool rotation, const std::vector<u32>& frames, u32 components)
{
    AnimationSpec spec;
    spec.frames = 40;
    spec.framesPerSecond = 30.0f;
    if (rotation) {
        AnimationSpec::RotationCurve curve;
        curve.components = components;
        for (u32 frame : frames) {
            AnimationSpec::RotationKey key;
            key.frame = frame;
            key.value = EQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
            curve.keys.push_back(key);
        }
        spec.rotations.push_back(curve);
    } else {
        AnimationSpec::VectorCurve curve;
        curve.components = components;
        for (u32 frame : frames) {
            AnimationSpec::VectorKey key;
            key.frame = frame;
            key.value[0] = f32(frame);
            curve.keys.push_back(key);
        }
        spec.curves.push_back(curve);
    }
    return spec;
}

TEST(SampleCurves, BothCurveWritersTakeRisingKeysFromFrameZeroAndRefuseOthers)
{
    heaptest::GiveMainHeap();   // the curves' bits grow in MainHeap
    const struct {
        const char*      what;
        std::vector<u32> frames;
        u32              components;
        bool             written;
    } cases[] = {
        {"two keys from 0", {0, 10}, 16, true},
        {"rising keys, widths at both ends", {0, 5, 39}, 2, true},
        {"the widest component", {0, 5, 39}, 31, true},
        {"one key", {0}, 16, false},
        {"no keys", {}, 16, false},
        {"a first key after 0", {1, 10}, 16, false},
        {"a repeated frame", {0, 10, 10}, 16, false},
        {"a falling frame", {0, 20, 10}, 16, false},
        {"components of one bit", {0, 10}, 1, false},
        {"components of 32 bits", {0, 10}, 32, false},
    };
    for (const auto& c : cases)
        for (bool rotation : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (rotation ? ", rotation" : ", vector"));
            const sampledisc::Bytes file = sampledisc::AnimationFile(WithCurve(rotation, c.frames, c.components));
            EXPECT_EQ(!file.empty(), c.written);
        }
}

} // namespace sample_curves_test
