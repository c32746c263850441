// Test hooks of the console substitute. Only tests and the host entry point include this header.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>
#include "sdk_os.h"
#include "sdk_types.h"

// ---- Clock -------------------------------------------------------------------------------------------
// Virtual clock only: advances the clock by `ticks`, turning every timed event that falls due into a
// pending interrupt, and delivers what the calling thread may take.
void SubAdvanceTime(OSTime ticks);
bool SubIsVirtualClock();
// Virtual clock only: the next OSSetAlarm, once it has armed its alarm, lets `ticks` of console time pass
// before it returns, as a host stall would; what falls due meanwhile waits as a pending interrupt until the
// caller may take interrupts.
void SubStallNextSetAlarm(OSTime ticks);

// ---- Between test cases ------------------------------------------------------------------------------
// Puts the devices back as a fresh process has them (the video retrace and its callbacks, the audio DMA and
// mixer, open disc files and the drive's test settings, the memory cards and their log, movies drawn), drops
// every timed event (periodic alarms included) and pending interrupt, and zeroes the call counts. The clock
// keeps running on; threads, console memory and the host configuration are left as they are.
void SubResetForNextCase();

// ---- Call counts and the GX trace ---------------------------------------------------------------------
// Recording of SDK calls for tests: the call counts below and the GX call trace (Graphics processor). Off in
// a fresh process, so that a program that runs for hours keeps no text of its calls and pays nothing for
// them; the shared test main turns it on for every test program. The switch outlives test cases.
void SubRecordCalls(bool on);
bool SubRecordingCalls();
// How many times an SDK function without a host effect was called (for example "DCFlushRange") while
// recording was on.
u32  SubGetCallCount(const char* name);
void SubResetCallCounts();

// ---- Console settings --------------------------------------------------------------------------------
void SubSetLanguage(u8 language);   // what OSGetLanguage answers (English by default)

// ---- Video -------------------------------------------------------------------------------------------
void* SubGetShownFrameBuffer();            // the buffer the last VIFlush made visible
bool  SubIsVideoBlack();
// Writes a YUV 4:2:2 frame buffer (bytes Y0 Cb Y1 Cr, BT.601 limited range) as a PPM picture, decoding
// exactly as the display copy encodes.
bool  SubDumpFrameBufferPpm(const void* xfb, u32 width, u32 height, const char* path);
struct GXRenderModeObj;
const GXRenderModeObj& SubGetVideoMode();   // the mode of the last VIConfigure
// Forgets the frame buffers (next, flushed, shown), the black flag and the configured mode.
void  SubResetVideoFrames();

// ---- Graphics processor ------------------------------------------------------------------------------
// The trace of GX calls made while recording is on: how many, the last one as text ("GXCopyDisp(1)"), the
// calls since the last mark, and the whole trace one call a line. The text of the last kGxTraceKept calls is
// kept (the calls since a mark that lies further back begin with the oldest kept).
constexpr u32            kGxTraceKept = 1u << 16;
u32                      SubGxCallCount();
std::string              SubGxLastCall();
void                     SubGxMark();
std::vector<std::string> SubGxCallsSinceMark();
std::string              SubGxTraceText();
// The EFB (640 x 528 once GXInit ran): a pixel as 0xAARRGGBB, its 24-bit depth, and a rectangle filled.
u32  SubGxEfbColour(u32 x, u32 y);
u32  SubGxEfbDepth(u32 x, u32 y);
void SubGxFillEfb(u32 left, u32 top, u32 width, u32 height, u32 argb);
// The EFB's display and texture copies since the reset: those recorded, those converted when something
// looked at their memory (a data-cache call, the scan-out to a dump or window, a texture load, a picture
// decoded from it), those a later copy over the same memory replaced before anything looked (never converted),
// and those pending now.
struct SubGxCopyCounts {
    u32 recorded, converted, dropped, pending;
};
SubGxCopyCounts SubGxCopyCounters();
// What GXGetGPStatus, GXGetOverflowCount and GXReadXfRasMetric answer (the metrics one reading a call; the
// last queued reading stays until a new one is queued).
void SubGxSetGpStatus(bool overHigh, bool underLow, bool readIdle, bool commandIdle);
void SubGxSetOverflowCount(u32 count);
void SubGxQueueXfRasMetrics(u32 a, u32 b, u32 c, u32 d);
// Back to the state before GXInit: no EFB, FIFO, callbacks, trace or injected status.
void SubResetGx();

// ---- Movies ------------------------------------------------------------------------------------------
// The last frame THPPlayerDrawCurrentFrame drew: its number (-1 before any), the rectangle asked for, and
// how many frames were drawn so far.
struct SubThpDraw {
    s32 frame;
    u32 x, y, width, height;
    u32 count;
};
SubThpDraw SubThpLastDraw();
u8         SubThpTestLuma(s32 frame);   // the brightness of a frame's test colour

// ---- ARAM and virtual memory -------------------------------------------------------------------------
// Transfers posted while holding still copy at once, but their completions wait for
// SubReleaseHeldArqCompletions; transfers posted after the hold ends complete normally.
void      SubHoldArqCompletions(bool hold);
void      SubReleaseHeldArqCompletions();
u32       SubHeldArqCompletions();
const u8* SubAramBytes(u32 address, u32 length);
void      SubFailVMAlloc(bool fail);
void      SubGetVMInitArgs(u32* poolSize, u32* aramAddress, u32* aramSize);

// ---- Audio -------------------------------------------------------------------------------------------
// Every AX and MIX call made while recording is on: the function, the voice's index (-1 for none) and its
// arguments: AXSetVoiceAddr {loop flag, format, loop, end, current}, AXSetVoiceAdpcm {predictor/scale,
// history 1, history 2, gain}, AXSetVoiceSrc {ratio high, ratio low}, AXSetVoiceSrcRatio {16.16 ratio},
// MIXInitChannel {mode, input, aux A, aux B, pan, span, fader}; the others their arguments in order
// (AXRegisterCallback 1 for a function, 0 for none).
struct SubAudioCall {
    std::string      function;
    s32              voice;
    std::vector<s64> args;
};
std::vector<SubAudioCall> SubAudioCallLog();
void                      SubAudioClearCallLog();
// The samples of every buffer the AI played while recording is on, left and right in turn.
std::vector<s16>          SubAudioCaptured();
void                      SubAudioClearCapture();
// Runs one mixer frame at once, as the DMA does (the frame callback, then the mix), into `out`
// (AX_FRAME_SAMPLES stereo pairs); nothing is played.
void SubAxMixFrame(s16* out);
// The voice library takes the voice away as it would for a voice of higher priority (its drop callback runs).
void SubAxDropVoice(u32 index);
// What OSGetSoundMode answers (OS_SOUND_MODE_STEREO by default).
void SubSetSoundMode(u32 mode);

// ---- Disc drive --------------------------------------------------------------------------------------
// The drive answers DVDGetDriveStatus with `status` from now on (a pending script is dropped).
void SubDvdSetDriveStatus(s32 status);
// DVDGetDriveStatus answers these values one per call; the last one stays.
void SubDvdScriptDriveStatus(std::initializer_list<s32> statuses);
// The next `opens` DVDOpen calls of `path` (any case) fail as if the drive could not find it; 0 undoes it.
void SubDvdHideFile(const char* path, u32 opens);
// The next `reads` reads fail: DVDRead answers -1, an asynchronous read completes with -1 and its block
// reports DVD_STATE_FATAL_ERROR.
void SubDvdFailReads(u32 reads);
// While held, asynchronous reads stay pending (block status busy); releasing posts their completions in order.
void SubDvdHoldReads(bool hold);
bool SubDvdAutoFatalMessaging();
u32  SubDvdOpenFileCount();     // files opened and not yet closed

// ---- Memory cards ------------------------------------------------------------------------------------
enum class SubCardDevice { None, MemoryCard, OtherDevice };
// What the slot holds (a memory card by default). Taking out a mounted card writes what was written to it
// and posts its detach callback.
void SubCardSetDevice(s32 chan, SubCardDevice device);
// The card's file system reads as damaged (mount and check answer BROKEN) until the card is formatted.
void SubCardSetBroken(s32 chan, bool broken);
// The next `calls` calls on the channel answer BUSY without doing anything.
void SubCardSetBusy(s32 chan, u32 calls);
// The size in sectors of the empty card that a slot without an image file holds (256 by default).
void SubCardSetBlankSectors(s32 chan, u32 sectors);
// Rewrites the slot's card (not mounted) as formatted for `encoding`; false when its image is not sound.
bool SubCardSetEncoding(s32 chan, u16 encoding);
// Every CARD call made while calls are recorded, in order: the function, its channel, the file name (empty
// when none), the directory entry (-1 when none), offset and length (0 when none; CARDCreate logs the size as
// length), and the result.
struct SubCardCall {
    std::string function;
    s32         chan;
    std::string name;
    s32         fileNo;
    s32         offset;
    s32         length;
    s32         result;
};
std::vector<SubCardCall> SubCardCallLog();
void SubCardClearCallLog();
std::string SubCardImagePath(s32 chan);   // the slot's image file

// ---- Reset button ------------------------------------------------------------------------------------
// Press and release the console's reset button. Each change posts the installed reset callback (if any) as
// an interrupt and takes it out, as the console does; a change to the state the button is already in does
// nothing. OSResetSystem writes "OSResetSystem: <kind name> (kind K), code C, ..." to the log and to stderr
// and ends the process with status 0.
void SubPressResetButton();
void SubReleaseResetButton();
