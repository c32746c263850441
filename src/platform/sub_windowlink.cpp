// The window's entries as the rest of the substitute calls them: they go to the window's library once a
// program has linked it (SubLinkWindow), and answer "no window" until then.
#include "sub_internal.h"
#include "sub_window.h"

namespace {

const SubWindowBackend* gWindow = nullptr;

} // namespace

void SubSetWindowBackend(const SubWindowBackend* backend)
{
    gWindow = backend;
}

SubRect SubWindowFrameRect(s32 windowWidth, s32 windowHeight)
{
    // The console's picture fills a 4:3 screen whatever its frame buffer's size.
    if (windowWidth <= 0 || windowHeight <= 0)
        return SubRect{0, 0, 0, 0};
    s32 w = windowWidth, h = windowWidth * 3 / 4;
    if (h > windowHeight) {
        h = windowHeight;
        w = windowHeight * 4 / 3;
    }
    return SubRect{(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

std::string SubWindowStart()
{
    if (!gWindow)
        return "this program was built without SDL2 (libsdl2-dev), so it has no window";
    return gWindow->start();
}

bool SubWindowAvailable() { return gWindow != nullptr; }
bool SubWindowOpen() { return gWindow && gWindow->open(); }

void SubWindowShowFrame(const void* xfb, u32 width, u32 height, bool black)
{
    if (!gWindow)
        return;
    // An open window's scan-out reads the frame buffer: a display copy still pending into it converts now. A
    // program linked with the window but running without one (headless) reads nothing.
    if (xfb && !black && gWindow->open())
        SubGxResolveCopies(xfb, size_t(width) * height * 2);
    gWindow->showFrame(xfb, width, height, black);
}

bool SubWindowWaitDrawn(u32 frames) { return gWindow && gWindow->waitDrawn(frames); }
bool SubWindowPixel(s32 x, s32 y, u32* rgb) { return gWindow && gWindow->pixel(x, y, rgb); }

void SubWindowPostQuit()
{
    if (gWindow)
        gWindow->postQuit();
}

void SubWindowClose()
{
    if (gWindow)
        gWindow->close();
}
