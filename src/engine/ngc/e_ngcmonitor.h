// The disc and reset monitor: the console layer's watchdog, with the disc-error screen.
//
// `MonitorThread` is the body of the monitor thread that console start-up creates at priority 0, the most
// urgent thread of the program. Woken every 10 ms by a one-shot alarm it re-arms each round, it services
// the audio device, turns a press and release of the reset button into a reset, and watches the disc drive.
// When the drive reports something the player must fix (no disc, cover open, wrong disc, retry) it freezes
// the game, paints the game's localised message straight into the video frame buffer with the console's ROM
// font, and keeps asking the drive, without sleeping, until the drive answers otherwise; then it lets the
// game go again and the game's next frame repaints the screen.
//
// Freezing: a hold thread of priority 1 (a loop that only waits for interrupts) is resumed while the
// screen is up or a reset is under way; it takes the processor from every thread of priority 2 or lower
// (the whole game) while the monitor and interrupt handlers still run. The two video retrace callbacks are
// swapped for empty ones meanwhile, so nothing presents a frame over the message.
//
// The message comes from the game, through the source of texts it installs at start-up
// (`EApplication::sDiscErrorText`); until it has, the screen is shown without text.
//
// A reset waits while the System's reset-allowed flag is not 1, a memory-card operation runs or the game
// writes a save; it is then performed at the first moment allowed, without a second press.
//
// The console System inherits these operations, so callers name them `ENgcSystem::CheckDisc` and so on.
// Everything here is static; the state is read without locks (the game thread writes the flags it reads).
#pragma once

#include "base/e_types.h"
#include "sdk_os.h"

class ENgcMonitor {
public:
    // Grey levels of the screen, one 16-bit frame-buffer word per glyph intensity (luma high, chroma 0x80).
    static constexpr u16 kGreyTable[16] = {0x1080, 0x1E80, 0x2C80, 0x3980, 0x4780, 0x5580, 0x6380, 0x7080,
                                           0x7E80, 0x8C80, 0x9A80, 0xA780, 0xB580, 0xC380, 0xD180, 0xEB80};
    static constexpr s32 kGlyphCell   = 24;    // glyph cell width and height in pixels
    static constexpr s32 kTextLeft    = 20;
    static constexpr s32 kTextTop     = 180;
    static constexpr s32 kTextMargin  = 22;    // the text keeps this far from the left and right edges
    static constexpr s32 kTabAdvance  = 48;

    static void* MonitorThread(void* arg);                                // never returns
    static void  OnMonitorAlarm(OSAlarm* alarm, OSContext* context);      // interrupt context
    static int   CheckDisc();                                             // 1 when no error screen is up
    static void  CheckReset();                                            // does not return when it resets
    static void  OnResetButton();                                         // interrupt context
    static int   IsResetting();                                           // read by the renderer
    static void  RequestReset();                                          // as a press and release
    static u32   GetDiscErrorCount();                                     // + 1 each time the screen is drawn
    static int   IsDiscErrorScreenShown();
    // Tests only: ends the monitor and hold threads and the monitor's alarm, and forgets the screen, the
    // error count and any reset under way, as before the monitor first started.
    static void  StopForTest();

    // The disc-error screen (e_ngcdiscscreen.cpp).
    static void  LoadRomFont();
    static void  FreeRomFont();
    static void  SetTextTarget(void* frameBuffer, u32 width, u32 size);  // width in pixels, size in bytes
    static void  ClearTextTarget();                                       // black
    static void  DrawText(s32 left, s32 top, const char16_t* text);
    // The word that starts at `text`: characters up to a space, a line feed or the end; a word that starts
    // with a space is that one space.
    static void  MeasureWord(const char16_t* text, s32* width, s32* count);
    // Copies the glyph buffer to (x, y); pixels outside the text target are left out.
    static void  DrawGlyph(s32 x, s32 y);
    static u16   GlyphCode(char16_t c);                                   // the ROM font's code for c
};
