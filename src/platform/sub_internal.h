// Internal interface of the substitute, shared among its files (not for engine code).
#pragma once

#include <type_traits>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include "sdk_os.h"
#include "sdk_types.h"
#include "sub_host.h"

[[noreturn]] void SubFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The program's end report (SubSetEndReport), run at most once; nothing when none is set.
void        SubRunEndReport(OSTime consoleTime);
// Sends the running thread's next SDK call down its locked path (an exit was requested). Safe in a signal
// handler: one lock-free store.
void        SubRaiseAttention();
// A console retry loop went round (SubRetryRound): it waits for something outside the console, which the
// virtual clock's deadlock watch does not take for a deadlock.
void        SubNoteRetry();

// Marks the calling host thread as running substitute code while one of the substitute's host locks is
// held: operator new then serves it from the host allocator (see SubEngineHeapAllowed).
struct SubHostSection {
    SubHostSection();
    ~SubHostSection();
    SubHostSection(const SubHostSection&) = delete;
    SubHostSection& operator=(const SubHostSection&) = delete;
};

// A host lock for device state that the running thread takes thousands of times a frame and nearly never
// finds taken (the graphics processor's): one atomic exchange takes it and one store lets it go, where a
// mutex costs two atomic operations and two library calls. A thread that finds it taken yields until it is
// free (it does not sleep), so it suits state that only the thread holding the CPU uses while a game runs.
class SubQuickMutex {
public:
    void lock()
    {
        while (mHeld.exchange(true, std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() { mHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> mHeld{false};
};

// A host mutex held by substitute code, marked as a SubHostSection. Allocating under a host lock from the
// engine's heaps could block in an OS call and let another OS thread run into the same host lock.
template <class Mutex> class SubHostLock {
public:
    explicit SubHostLock(Mutex& m) : mLock(m) {}

private:
    SubHostSection         mSection;
    std::lock_guard<Mutex> mLock;
};

// ---- Hardware events ---------------------------------------------------------------------------------
// A device posts an interrupt: `handler` runs later on the emulated CPU in interrupt context (interrupts
// disabled, only non-blocking OS calls allowed), as soon as the running thread has interrupts enabled, or
// at once when the CPU is idle. Callable from OS threads, from handlers and from plain host threads.
void SubPostInterrupt(std::function<void()> handler);

// Timed events on the console clock. When the clock reaches `when` the event becomes a pending interrupt
// that runs `handler`; with a period it is re-armed `period` ticks later each time it fires. Returns an id
// for SubRemoveTimedEvent (removing an event that already fired, or id 0, does nothing).
u64  SubAddTimedEvent(OSTime when, OSTime period, std::function<void()> handler);
void SubRemoveTimedEvent(u64 id);

// Drops every timed event and every pending interrupt (between test cases, after the devices' resets).
void SubDropTimedEvents();

// ---- Between test cases --------------------------------------------------------------------------------
// A module whose state outlives a test case (a device's timed event, open files, a card image) registers a
// reset that puts it back as a fresh process has it, once, from a namespace-scope constant in its file, named
// after its reset (files are compiled a batch at a time, so a file-local name must not meet another file's):
//
//     const bool kResetDriveAdded = SubAddCaseReset(&ResetDrive);
//
// SubResetForNextCase (sdk_test.h) runs them in the order they registered, then drops the timed events left.
using SubCaseReset = void (*)();
bool SubAddCaseReset(SubCaseReset reset);   // true, for the constant; a reset registered twice runs once

// True when the host folder `root` holds the disc file `path` as the drive would find it (names in any case,
// a regular file inside the root). Used to check a disc folder before the console starts.
bool SubDiscHasFile(const std::string& root, const char* path);

// Writes all `n` bytes to a host file descriptor, again after an interrupted call. False on a failed write
// (errno says why).
bool SubWriteAll(int fd, const u8* p, size_t n);

// Writes every memory-card image out (before the process exits).
void SubFlushCards();

// True while an interrupt handler runs on the emulated CPU.
bool SubInInterrupt();

// The GX substitute's shared parts: a traced call with its argument text, the register model (written under
// its own lock by the function given), its reset to the processor's start state, and the draw-time validator.
struct SubGxRegisterModel;
// Each traced call moves the FIFO's write position on by one command: counted here, applied to the FIFO's
// pointers by whoever reads or replaces them, under the GX lock. Only the thread that holds the emulated CPU
// makes GX calls, and the CPU changes hands under its lock, so the count needs no atomic addition (a locked
// instruction at every call): a load and a store do.
extern std::atomic<u64> gSubGxUnappliedCommands;
inline void SubGxCountCommand()
{
    gSubGxUnappliedCommands.store(gSubGxUnappliedCommands.load(std::memory_order_relaxed) + 1,
                                  std::memory_order_relaxed);
}
bool SubRecordingCalls();                                    // the test hook (sdk_test.h)
void SubGxKeepTraced(const char* name, const char* text);   // recording is on: keeps the call's text
// A traced call with its argument text; callers make the text only while recording (SubRecordingCalls).
inline void SubGxTrace(const char* name, const char* text)
{
    SubGxCountCommand();
    if (SubRecordingCalls()) [[unlikely]]
        SubGxKeepTraced(name, text);
}
// The same with its text formatted from `fmt` and the arguments, only while recording. The call site is not
// variadic: a variadic function's prologue saved every argument register first, at every call.
[[gnu::noinline, gnu::cold]] void SubGxKeepFormatted(const char* name, const char* fmt, ...);
template <typename... Args> inline void SubGxTracef(const char* name, const char* fmt, Args... args)
{
    SubGxCountCommand();
    if (SubRecordingCalls()) [[unlikely]]
        SubGxKeepFormatted(name, fmt, args...);
}
void SubGxWriteRegisterModel(void (*write)(SubGxRegisterModel&, const void*), const void* context);
template <typename F> void SubGxWriteRegisters(F&& write)
{
    using L = std::remove_reference_t<F>;
    SubGxWriteRegisterModel([](SubGxRegisterModel& r, const void* c) { (*static_cast<const L*>(c))(r); }, &write);
}
void SubGxResetRegisters();
void SubGxValidateDraw();
void SubGxFind(const char* code, const std::string& text);   // one finding of the validator
void SubGxResetVertexPath();                                  // formats, arrays and drawn primitives
// Memory [begin, begin + bytes) is observed (read by the CPU or the GPU, scanned out, written by the
// processor): the EFB copies pending into it are converted first (see sub_gxpending.h). Cheap when no copy
// is pending there. True when a pending copy was converted.
bool SubGxResolveCopies(const void* begin, size_t bytes);

// Counts calls of SDK functions that have no effect on the host (cache operations and the like), for tests:
// nothing while recording is off (SubRecordCalls).
void SubCountCall(const char* name);

// Creates one of the substitute's own long-lived objects on the host allocator (never in console memory,
// which the leak checker does not scan and the engine's heaps own).
template <typename T, typename... Args> T* SubHostNew(Args&&... args)
{
    SubHostSection host;
    return new T(static_cast<Args&&>(args)...);
}

// The EFB as the pixel pipeline writes it: colour (0xAARRGGBB) and 24-bit depth, row by row. `use` runs under
// the GX lock, and not at all before GXInit.
struct SubGxEfb {
    u32* colour;
    u32* depth;
    u32  width, height;
    u32  pixelFormat;     // GXPixelFmt
};
void SubGxWithEfb(void (*use)(const SubGxEfb& efb, void* context), void* context);
// The same for a draw: the pixel pipeline's queued draws stay queued (see SubRasterFlush), so that the draw
// may join them.
void SubGxWithEfbForDraw(void (*use)(const SubGxEfb& efb, void* context), void* context);
// Finishes every queued draw in the EFB: what the console's draw-done and sync calls wait for.
void SubGxFinishDraws();

// The pixel pipeline keeps a run of triangle draws queued while it has more than one host thread, and draws
// them in bands of rows, each band taking the queued draws in their order, so that every pixel sees the same
// fragments in the same order as when each draw is drawn at its call. The pool's threads draw the bands beside
// the drawing thread once enough has been queued. Anything that reads or writes the EFB by another way first
// finishes the queue (SubRasterFlush, under the GX lock: it helps draw what is left and waits for the rest); a
// reset of the EFB forgets it (SubRasterDiscard, once no thread is inside a band).
void SubRasterFlush(const SubGxEfb& efb);
void SubRasterDiscard();
// What the EFB stores of a colour (0xAARRGGBB) in a pixel format: RGBA6 and RGB565 keep their bits (widened
// back by repeating the top bits), formats without alpha store 255.
u32 SubGxQuantise(u32 pixelFormat, u32 argb);
// A GX compare function (GX_NEVER .. GX_ALWAYS) of `value` against `reference`.
bool SubGxCompare(u32 function, u32 value, u32 reference);
