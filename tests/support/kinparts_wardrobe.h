// A small body-parts catalogue for the tests: a wardrobe in which the default description of either gender
// is valid, with a few parts more to choose among. Built with the catalogue builders of kinparts_builders.h.
#pragma once

#include "kinparts_builders.h"

namespace kinpartstest {

// A wardrobe where the default description is valid (part 0 of every category, one tattoo), with:
// head 1; hat 1 (styles 0 and 1); hair 0 (every hair model); inner 0; middle 1 (torso styles 0..2 only, three
// open textures), middle 2 (no texture list); outer 1 (covers the torso; sleeves rolled-up only), outer 2 (no
// sleeves); lower 0 (long only); shoes 1 with a boot top.
inline Gender Wardrobe()
{
    Gender g;
    g.arrays[kGlasses] = {Part()};
    g.arrays[kHead] = {Part().Word(0, 0xA00), Part().Word(0, 0xA01)};
    g.arrays[kHat] = {Part(), Part().Word(0, 0xB00).Word(4, 0xB01).List(20, {0xB10})};
    g.arrays[kHair] = {Part()
                           .Word(0, 0xC00)
                           .Word(4, 0xC01)
                           .Word(8, 0xC02)
                           .Word(12, 0xC03)
                           .Word(16, 0xC04)
                           .List(24, {0xC10, 0xC11})};
    g.arrays[kInner] = {Part()
                            .Word(0, 0xD00)
                            .Word(56, 0xD01)
                            .Word(4, 0xD02)
                            .Word(60, 0xD03)
                            .Word(64, 0xD04)
                            .List(12, {0xD10, 0xD11})
                            .List(20, {0xD20, 0xD21})
                            .List(28, {0xD30, 0xD31})
                            .List(36, {0xD40, 0xD41})};
    Part middle;
    middle.Word(0, 0xE00).Word(4, 0xE01).Word(8, 0xE02).Word(28, 0xE10).Word(32, 0xE20);
    middle.List(52, {0xE30, 0xE31, 0xE32}).List(60, {0xE40, 0xE41, 0xE42}).List(68, {0xE50, 0xE51, 0xE52});
    g.arrays[kMiddle] = {Part(), middle, Part().Word(0, 0xE80)};
    g.arrays[kOuter] = {Part(),
                        Part().Word(0, 0xF00).Word(4, 0xF01).Word(8, 0xF02).Word(20, 0xF03).List(32, {0xF10}).List(
                            40, {0xF11}).List(56, {0xF12}),
                        Part().Word(4, 0xF81).List(32, {0xF90})};
    g.arrays[kLower] = {Part().Word(0, 0x100).List(20, {0x110})};
    g.arrays[kShoes] = {Part().Word(0, 0x200).List(12, {0x210}), Part().Word(0, 0x201).Word(4, 0x202).List(12, {0x211})};
    g.arrays[kFacial] = {Part()};
    g.arrays[kBelt] = {Part()};
    g.arrays[kVest] = {Part()};
    g.arrays[kArm] = {Part()};
    g.arrays[kNecklace] = {Part()};
    g.arrays[kTattoo] = {Part().Word(0, 0x300).Word(8, 0)};
    return g;
}

} // namespace kinpartstest
