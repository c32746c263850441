// The host's record of what drawing each frame costs (the host option --frame-costs FILE of the game's host
// programs): for each frame, the CPU time the frame's drawing took and the part of it the pixel pipeline
// (sdk_raster.h) took, so that a benchmark can tell the engine's share of a frame from the rasteriser's.
//
// The engine marks where a frame's drawing begins and ends (SubFrameCostsSpan, installed as the renderer's
// draw-span hook); spans may follow one another within a frame and are summed. The game marks in the same way
// where its UI host (the vector-UI player with its screens: the HUD in live play) updates and where it draws
// (SubFrameCostsUIHostSpan), summed apart from the drawing spans and without the pixel pipeline's work within
// them: the UI host's own work. The program ends each frame with SubFrameCostsEndFrame, which writes one line
// and starts the next frame's sums:
//     <frame> <main machine state> <drawing, CPU microseconds> <pixel pipeline within it, CPU microseconds>
//     <the whole frame, CPU microseconds> <the UI host's update and drawing without the pipeline, CPU microseconds>
// after one header line starting with '#'. The whole frame is everything the thread did since the last line
// (or since the record opened): the game's update, its drawing and the rest. The times are the drawing
// thread's own CPU time (the host's, as the console's clock may be virtual and stand still while the host
// works), plus the time it waited for the pixel pipeline's other host threads: what other processes do, and
// the thread's other waits, stay out. SubFrameCostsStart and SubFrameCostsEndFrame are called on the thread
// that draws.
#pragma once

#include <string>

#include "sdk_types.h"

// Opens (truncates) the record at `path` and writes its header; false, with what is wrong in `wrong`, when
// it cannot be written.
// A second call closes the first record.
bool SubFrameCostsStart(const std::string& path, std::string* wrong);
bool SubFrameCostsActive();
// The engine's draw-span hook: `begin` true as the frame's drawing begins, false as it ends. Does nothing
// while no record is open.
void SubFrameCostsSpan(bool begin);
// The game's UI-host hook, as the draw-span hook: `begin` true as the UI host's update or drawing begins, false
// as it ends. Does nothing while no record is open.
void SubFrameCostsUIHostSpan(bool begin);
// Writes the frame's line (when a record is open) and starts the next frame's sums. Each line is written out
// at once: false, with what is wrong in `wrong`, when it could not be (the record is then closed, and the
// program ends its run, as it does when its log cannot be written).
bool SubFrameCostsEndFrame(u32 frame, s32 mainState, std::string* wrong);
// Closes the record (written out whole).
void SubFrameCostsStop();
