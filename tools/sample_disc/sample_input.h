// The sample disc's recorded input: tools/sample_disc/NAME_input.txt, rows of frame, port, held buttons and,
// where it leaves the centre, the main stick,
// written as a pad log (the layout of src/platform/sdk/sub_padlog.h) that `game --replay-input` replays
// (`make run INPUT=NAME`).
#pragma once

#include <string>
#include <vector>

#include "sdk_pad.h"
#include "sdk_types.h"

namespace sampledisc {

// From `frame` on, `port` holds `buttons` (PAD_BUTTON_* / PAD_TRIGGER_* bits) and its main stick at
// (`stickX`, `stickY`) (the pad's own units, right and up positive), until its next row.
struct InputRow {
    u32 frame = 0;
    u32 port = 0;
    u16 buttons = 0;
    s8  stickX = 0;
    s8  stickY = 0;
};

// The frames a story lot's arrival shot takes on the sample disc's road onto lot 1 (neighborhood.txt's pending
// intro): from the live-mode start's step into the arrival sequence, through the wait for the first player's
// person, the flight of "cam_intro_lot02_story_part01" and its ten-second hold, to the hand-over of the camera
// to the player. A recording's rows after its "arrival" row are read this much later (below).
constexpr u32 kArrivalShotFrames = 451;

// The row that marks where a recording waits for the arrival shot: the word alone on its line.
constexpr const char* kArrivalMark = "arrival";

// Reads `path`: "FRAME<tab>PORT<tab>BUTTONS[<tab>STICK]" a line, frames from 1 and never falling, ports 0 to
// 3, buttons the names A B X Y START L R Z UP DOWN LEFT RIGHT joined by '+', or "none"; the optional stick
// "X,Y" two whole numbers from -128 to 127 (the game reads 40 and more as full tilt, and a few units about
// the centre as none), "0,0" when left out, so files without the column read as before. At most one row may
// be the arrival mark alone: the rows after it keep the frames a run without the lot's arrival shot would
// give them (as the player acts once live play is theirs) and are read kArrivalShotFrames later, so that a
// change of the shot's length changes one number, not every recording. False (with the reason) when it cannot
// be read or a row is malformed.
bool ReadInputSource(const std::string& path, std::vector<InputRow>* rows, std::string* problem);

// The pad log of the rows: one read a frame, from frame 1 through the last row's frame. A port that some row
// names is plugged in from the first read (holding nothing until its first row); the others hold no
// controller. L and R pressed fully also give their analog triggers 255.
std::vector<u8> InputPadLog(const std::vector<InputRow>& rows);

} // namespace sampledisc
