// The vector-UI player's entry points and its host's callback table.
//
// The player is a library with a flat set of entry points that its host (the game's UI framework) calls, and
// one table of host functions that it calls back (`gJotCallbacks`): memory, movie files, script hooks, text
// layout, drawing, sound, bitmaps, shape geometry, calendar time, load progress, stage size and diagnostics.
// The player calls nothing else of the game. The host's order of calls is fixed:
//   1. fill `gJotCallbacks` (zero at program start);
//   2. JotInitMemory (the two pools);
//   3. JotInit with a parameter block, or null for the defaults;
//   4. optionally JotSetXmlProvider;
//   5. JotLoadMovie of the root movie on "_level0", JotFileLoaded whenever a requested movie's files arrived;
//   6. each frame the update and the render, input between frames;
//   7. JotShutdown, then JotShutdownMemory.
// Everything runs on the host's thread that calls the player; the player takes no locks.
//
// Host handles that movie images keep (file, geometry, sound and texture handles) are 32-bit words; the render
// handles of text fields are pointer-sized. Text from a movie or a script reaches `Trace` only as the
// argument of "%s" and `DebugText` takes plain text, so no such text is ever a format.
#pragma once


#include "base/e_types.h"

class JotValue;
class JotNativeString;
class JotLoadedFile;
class JotConstFile;
class JotActionInterpreter;
class JotExtObject;
class JotXmlProvider;
class JotRenderingContext;
struct JotCalendarTime;

// What a text field hands to the host's CreateTextRender to be laid out: read by the host ("in"), and the
// measures the host writes back ("out"), which the field keeps. Colours are 0xAARRGGBB; multiline and
// wordWrap are on when non-zero in their low 24 bits. The pointers stay valid for the call only.
struct JotTextRequest {
    const char* font = nullptr;     // in: the format's font name, else the font character's, else null
    float xmin = 0;                 // in and out: the field's rectangle
    float ymin = 0;
    float xmax = 0;
    float ymax = 0;
    s32   alignment = 0;            // in: 0 left, 1 right, 2 center
    s32   autoSize = 3;             // in: 0 left, 1 right, 2 center, 3 none
    s32   maxScroll = 1;            // out: the number of lines laid out
    float layoutValue = 0;          // out: kept by the field
    u32   multiline = 0;            // in: the character's word
    u32   wordWrap = 0;             // in: the character's word
    u32   textColour = 0;           // in: the format's colour (alpha 0xFF) when set, else the field's
    u32   backgroundColour = 0;     // in
    u32   borderColour = 0;         // in
    u32   backgroundShown = 0;      // in: 0 or 1
    u32   borderShown = 0;          // in: 0 or 1
    float textWidth = 0;            // out
    float textHeight = 0;           // out
    float fontHeight = 0;           // in
    s32   scroll = 1;               // in
    u32   unused = 0;               // not written
    const char* text = nullptr;     // in: the field's text (UTF-8, terminated)
    u32   change = 0;               // in: the field's change word
    void* previous = nullptr;       // in: the handle this layout replaces, already released; never dereference it
    u32   styleFlags = 0;           // in: the format's style flags (2 passed as 0); 0 without a format
    s32   indent = -1;              // in: the format's; -1 without a format
    s32   leftMargin = -1;          // in
    s32   rightMargin = -1;         // in
};

// The host's table: 42 function slots in this order; the slot numbers are the interface and do not change.
// An optional slot is tested for null and skipped; the player never calls the two reserved slots.
struct JotGameCallbacks {
    void*     (*Alloc)(u32 bytes);                                         //  0 must not fail
    void      (*Free)(void* block);                                        //  1 pool teardown
    void      (*FreeSized)(void* block, u32 bytes);                        //  2 null at JotInit: forwards to Free
    void      (*Reserved3)();                                              //  3 never called
    void      (*SetBackgroundColour)(u32 colour);                          //  4
    void      (*Trace)(const char* format, ...);                           //  5 called with "%s" only
    void      (*DebugSend)(const void* record, u32 length);                //  6
    void      (*DebugText)(const char* text);                              //  7 plain text
    void      (*RequestFile)(const char* movie, JotLoadedFile* record);    //  8 record: a new counted reference
    void      (*ReleaseFile)(u32 file);                                    //  9
    void      (*ConstFileDone)(JotConstFile* constFile);                   // 10
    void      (*FileLoadedNotify)(const char* movie, const char* instance); // 11 optional
    void      (*FSCommand)(const char* command, const char* target);       // 12
    JotValue* (*LoadVariablesQuery)(const char* url, JotValue* target, JotValue* scope,
                                    const JotNativeString* urlString);     // 13
    JotValue* (*LoadVariablesEmpty)(JotActionInterpreter* interpreter, JotValue* target, JotValue* scope); // 14
    void      (*SetVariableHook)(const char* name, const char* value);     // 15
    JotValue* (*GetInternalVariable)(const char* name);                    // 16
    void      (*LoadVarsRequest)(const char* url, const char* target, const char* method, const char* members,
                                 int sendAndLoad);                         // 17
    void*     (*CreateTextRender)(JotTextRequest* request);                // 18 writes the outputs back
    void      (*DestroyTextRender)(void* render, int how);                 // 19
    void      (*RenderText)(void* render, int maskOperation);              // 20
    u32       (*ResolveSound)(u32 movie, int character, const char* exportName); // 21
    void      (*ReleaseSound)(u32 sound);                                  // 22
    int       (*SoundCommand)(u32 sound, const char* exportName);          // 23
    void      (*Reserved24)();                                             // 24 never called
    u32       (*LoadBitmap)(u32 movie, int character);                     // 25
    void      (*ReleaseBitmap)(u32 texture);                               // 26
    void      (*LinkBitmap)(u32 movie, int character, u32 texture);        // 27
    u32       (*GetShapeGeometry)(u32 movie, int character);               // 28
    void      (*ReleaseShapeGeometry)(u32 geometry);                       // 29
    void      (*SetViewTransform)(const float* matrix);                    // 30 six floats, a 2x3 matrix
    void      (*SetRenderState)(const JotRenderingContext* context);       // 31 starts with the colour transform
    void      (*RenderGeometry)(u32 geometry, int maskOperation);          // 32 1 opens a mask, -1 closes it
    void      (*RenderShape)(const char* type, const char* target, u32 geometry, const char* parameters); // 33
    int       (*RenderFilter)(u32 geometry);                               // 34 optional
    int       (*HitTestShape)(JotValue* instance, float x, float y);       // 35
    void      (*GetCalendarTime)(JotCalendarTime* fields, int local);      // 36
    int       (*GetBytesTotal)(const char* movie, int selector);           // 37
    int       (*GetBytesLoaded)(const char* movie, int selector);          // 38
    void      (*UndefinedVariable)(const char* name);                      // 39 optional
    float     (*GetStageHeight)();                                         // 40
    float     (*GetStageWidth)();                                          // 41
};
constexpr u32 kJotCallbackSlots = 42;
static_assert(sizeof(JotGameCallbacks) == kJotCallbackSlots * sizeof(void (*)()));

extern JotGameCallbacks gJotCallbacks;

// The start-up parameter block: 16 words that size every table of the player.
enum JotInitParamWord : u32 {
    kJotParamButtonSet = 0,
    kJotParamInputSet = 1,
    kJotParamListenerSet = 2,
    kJotParamActionQueue = 3,
    kJotParamIntervalTimers = 4,
    kJotParamButtonList = 5,       // 0: no list
    kJotParamNewInstances = 6,
    kJotParamInputQueue = 7,
    kJotParamValueStack = 8,
    kJotParamCallStacks = 9,       // each of the instance-call stack and the this stack
    kJotParamTempList = 10,
    kJotParamStringPool = 11,
    kJotParamRegisters = 12,
    kJotParamPendingUnloads = 13,  // 0: no list
    kJotParamWords = 16,
};

struct JotInitParams {
    s32 word[kJotParamWords];
};
static_assert(sizeof(JotInitParams) == 64);

extern const JotInitParams kJotDefaultParams;
const JotInitParams& JotGetParams();   // the player's copy

// Seven instance counters (movies, sprites, buttons, static texts, text fields, morphs, shapes) and a spare.
struct JotInstanceCounts {
    u32 movies;
    u32 sprites;
    u32 buttons;
    u32 staticTexts;
    u32 textFields;
    u32 morphs;
    u32 shapes;
    u32 spare;
};
static_assert(sizeof(JotInstanceCounts) == 32);

// ---- Start and end ----------------------------------------------------------------------------------------
void    JotInitMemory(u32 unused0 = 0, u32 unused1 = 0, u32 unused2 = 0, u32 unused3 = 0);
void    JotInit(const JotInitParams* params, u32 unused = 0);
void    JotReset();
void    JotShutdown(int how);
void    JotShutdownMemory();
bool    JotIsInitialised();
u32     JotPendingUnloadCapacity();     // 0 when the parameter block asked for no pending-unload list

// ---- Movies and levels ------------------------------------------------------------------------------------
void      JotLoadMovie(const char* path, const char* target);
// The host's answer to RequestFile: the movie's files with their sizes (a package entry's size each) and the
// host's handle for the movie. A movie its check refuses goes back at once through ReleaseFile, with one
// Trace line naming it. The record's reference the host was given is dropped either way.
void      JotFileLoaded(JotLoadedFile* record, void* image, u32 imageSize, JotConstFile* constFile, u32 constSize,
                        u32 movie);
void      JotGetLoadedFile(JotLoadedFile** result, const char* movie);
void      JotUnloadFile(const char* movie);
int       JotIsFileLinked(JotLoadedFile* record);           // drops the reference passed in
// The loader's part of the frame update: records are requested and linked, and movies linked since the last
// call are shown in the targets waiting for them. (The whole frame update runs it once a frame.)
void      JotUpdateLoader();
u32       JotLevelUnloadPasses();                       // the passes of JotProcessLevelUnloads, for inspection
JotValue* JotGetLevel(int level);                       // null before JotInit and after JotShutdown
void      JotGetMovieSize(s32* width, s32* height);     // either may be null
int       JotGetCurrentFrame(int level);                // -1: the level has no instance data
int       JotGetFrameCount(int level);
int       JotIsPlaying(int level);                      // -1: the level holds no movie
void      JotReleaseTextRenders();                      // every text field's render handle goes back to the host
void      JotCountInstances(JotInstanceCounts* counts);
int       JotHasDrawableInstances();
void      JotClearInstanceCounts(JotInstanceCounts* counts);
void      JotResetInstanceCounts(JotInstanceCounts* counts);

// ---- Drawing ----------------------------------------------------------------------------------------------
// Draws the levels through the drawing callbacks (SetViewTransform, SetRenderState, RenderGeometry, RenderShape,
// RenderFilter, RenderText) and refills the drawn-button list; nothing before JotInit.
void      JotRender();
// The render option word, which the host may write: bit 0x04 draws with the player's render-state stack in
// place of the rendering context. 0 at program start.
extern u32 gJotRenderOptions;

// ---- Scripts and values -----------------------------------------------------------------------------------
void    JotSetInternalVariable(const char* path, const char* value);
// Copies the variable's text into `buffer`: at most size - 1 bytes, always terminated (nothing when size is 0).
void    JotGetInternalVariable(const char* path, char* buffer, u32 size);
// Calls a script function; the result's text goes to `result` (when not null) as JotGetInternalVariable
// copies. More than 32 arguments call nothing and leave an empty result.
constexpr int kJotMaxCallArguments = 32;
void    JotCallFunction(const char* name, char* result, u32 resultSize, const char* target, int argc, ...);
void    JotCallFunctionWithValues(const char* name, char* result, u32 resultSize, const char* target, int argc, ...);
// The most bytes the player's two pools may hold while scripts run (0, the default: no ceiling). A run is
// stopped between actions once they hold more, as an uncaught throw stops it, with one Trace line.
void    JotSetMemoryCeiling(u32 bytes);
extern u32 gJotMemoryCeiling;             // (read between every two actions: the getter is inline)
inline u32 JotGetMemoryCeiling() { return gJotMemoryCeiling; }
void    JotRequestCollect();
bool    JotIsCollectRequested();
void    JotCollectIfRequested();          // the update's end: a requested collection runs and is done
float   JotStringToFloat(const char* text);
void    JotSetScriptVersion(int version);
int     JotGetScriptVersion();
const char* JotTypeIdText(const JotValue* value);     // one static buffer, overwritten by the next call
u32     JotValueCellSize(const JotValue* value);
u32     JotValueCellSizeOfType(u32 type);             // the table JotValueCellSize reads

// ---- Frame update (JotUpdate.cpp) ------------------------------------------------------------------------
// Each host frame: the update with the elapsed milliseconds turns them into whole frames of the root movie
// (the first level's movie) at its frame period; with no movie yet it runs the loader and drops the input.
// Every update ends with the temporaries flush and, when one was requested, a collection.
void    JotUpdate(u32 elapsedMs);
// Runs the frames the time covers (with the root's accumulated time); 1 when at least one frame ran.
int     JotAdvanceFrames(u32 elapsedMs);
u32     JotGetClock();                    // movie milliseconds: the frame periods of every frame run
// Unloads the levels waiting on the pending-unload list whose level hold count is 0 (every one with force,
// which also empties the list): each lets its movie go, becomes collectable, and a collection is requested.
void    JotProcessLevelUnloads(int force);

// Recording and replay of sessions. While recording, input events, linked movies and frames go to the
// host's DebugSend as records (big-endian: input {u32 clock, u32 word}; movie {u32 clock, u8 6, path, 0};
// frame {u32 clock, u8 3}). A replay reads such records back, one replay millisecond per update, and feeds
// the input at the recorded clocks; the host's own input is ignored meanwhile. The reader stays inside the
// bytes it was given: a record cut by their end ends the replay. An input code of 256 or more puts 2 or 3
// in the kind bits of its record, which the reader then takes for a movie or frame record: such input is
// recorded but does not replay.
void    JotSetRecording(int on);
int     JotIsRecording();
void    JotSetReplay(const void* records, int length);   // the bytes stay the host's until the replay ends
int     JotIsReplaying();

// ---- Input (JotInput.cpp) ---------------------------------------------------------------------------------
// Queues the event word code << 17 | state << 10 | source << 2 | 1 (code 15 bits, state 7, source 8) for the
// next frame's input pass; nothing before JotInit or while a replay runs. A full queue or a repeat of the
// last word drops it.
void    JotInputEvent(int code, int state, int source);
void    JotClearInput();                  // not while a replay runs
u32     JotInputEventWord(int code, int state, int source);
// An analog stick's sample, in host byte order. Codes 501 and 502 (first and second stick) are kept as the
// stick's last sample; every sample queues the word of its code with state 0 and its source.
constexpr int kJotAnalogFirstStick = 501;
constexpr int kJotAnalogSecondStick = 502;
struct JotAnalogSample {
    float x;
    float y;
    u8    source;
    u8    unused[3];
    u32   code;
};
static_assert(sizeof(JotAnalogSample) == 16);
void    JotInputAnalog(const JotAnalogSample* sample);

// ---- Focus and extensions ---------------------------------------------------------------------------------
void    JotValidateFocus();
int     JotSetInputMask(const char* path);
void    JotRegisterExtension(JotExtObject* extension);
void    JotUnRegisterExtension(JotExtObject* extension);
void    JotUnRegisterExtension(const char* name);
void    JotSetXmlProvider(JotXmlProvider* provider);
JotXmlProvider* JotGetXmlProvider();

// ---- Helpers for the host and the player ------------------------------------------------------------------
void*     JotAlloc(u32 n);       // n bytes from the general pool behind an 8-byte size prefix
void      JotFree(void* p);
JotValue* JotCreateString(const char* text);
bool      JotParseGridSuffix(const JotNativeString& name, int* a, int* b);
void      JotTraceText(const char* text);   // the host's Trace with the text as the argument of "%s"
// True once per JotLoadMovie (and after start-up): the first background-colour item of any movie then
// reaches the host, later ones do not.
bool      JotClaimBackgroundColour();
