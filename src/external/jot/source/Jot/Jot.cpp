// The player's entry points and player-wide state (see Jot.h).
#include "Jot.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "JotActionInterpreter.h"
#include "JotAnimation.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotPrimitive.h"
#include "JotRenderContext.h"
#include "JotString.h"
#include "JotValue.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotScriptFunction.h"
#include "JotLinker.h"
#include "JotUpdate.h"
#include "base/e_endian.h"
#include "movie/JotImage.h"
#include "movie/JotLoadedFile.h"
#include "string/StringPool.h"

// The host's function table. JotInit supplies FreeSized if the host left it null, and JotTraceText
// tests Trace before calling it.
JotGameCallbacks gJotCallbacks = {};

const JotInitParams kJotDefaultParams = {{512, 512, 64, 256, 64, 256, 384, 64, 384, 32, 256, 1024, 128, 64, 0, 0}};

namespace {

// ---- Player-wide state ----
JotInitParams         gJotParams = kJotDefaultParams;
JotGameCallbacks*     gJotTable = nullptr;          // the table the player was started with
JotNativeString       gJotEmptyHold;                // the player's count on the shared empty block
JotAnimationPoolData* gJotPlayer = nullptr;
JotXmlProvider*       gJotXmlProvider = nullptr;
int                   gJotScriptVersion = 0;
bool                  gJotInitialised = false;
bool                  gJotCollectRequested = false;
bool                  gJotBackgroundSent = false;
bool                  gJotShuttingDown = false;

// The pool configurations. The value pool's links count from the cell's start, where the host compiler puts
// the table pointer: its free cells record their size in the header word (word 2), the next link behind it.
constexpr JotPoolLinkLayout kJotGeneralLinks = {0, 0, 0};
// With the header at word 2 these are words 3, 2 and 4.
constexpr JotPoolLinkLayout kJotValueLinks = {kJotCellHeaderWord + 1, kJotCellHeaderWord, kJotCellHeaderWord + 2};

// Stands in for a host without a sized free: the size is dropped and the plain Free called.
void JotFreeSizedThroughFree(void* block, u32) { gJotCallbacks.Free(block); }

// A level's depth word: the level number in the depth bits, 0x7ffe below them.
u32 JotLevelDepthWord(int level) { return (u32(level) << kJotDepthShift) | 0x7FFEu; }

// Looks a level up without creating it, unlike JotGetLevel; null when there is no such level or no
// player yet.
JotCIH* JotFindLevel(int level)
{
    if (!gJotPlayer || !gJotPlayer->Root().State())
        return nullptr;
    for (JotCIH* i = gJotPlayer->Root().State()->First(); i; i = i->Next())
        if (i->Depth() == level)
            return i;
    return nullptr;
}

void JotCopyText(const char* text, u32 length, char* buffer, u32 size)
{
    if (!buffer || size == 0)
        return;
    // Keeps room for the terminator: 10 characters into a buffer of 4 copy 3 and a 0. The test for
    // size 0 above keeps size - 1 from wrapping.
    const u32 n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
}


// The loader's pending loads and the loaded files go; a movie a level still shows goes with the level.
void JotDropMovies()
{
    JotLinker::Destroy();
    JotLoadedFile::DestroyList();
}

} // namespace

u32 gJotMemoryCeiling = 0;

const JotInitParams& JotGetParams() { return gJotParams; }
JotAnimationPoolData* JotGetPlayerObject() { return gJotPlayer; }
bool JotIsInitialised() { return gJotInitialised; }

// ---- Start and end ------------------------------------------------------------------------------------------

void JotInitMemory(u32, u32, u32, u32)
{
    // The four arguments have no effect. Both pools are created alike except for their link layout
    // and flags: only the value pool is asked to record sizes.
    gJotGeneralPool = JotMemoryPool::Create(16, 0, 0, kJotGeneralLinks, kJotPoolValuePool);
    gJotValuePool = JotValuePool::Create(16, 0, 0, kJotValueLinks, kJotPoolRecordSizes | kJotPoolValuePool);
}

void JotInit(const JotInitParams* params, u32)
{
    // The parameters are copied, so the caller's block need not outlive the call.
    gJotParams = params ? *params : kJotDefaultParams;
    if (!gJotCallbacks.FreeSized)
        gJotCallbacks.FreeSized = JotFreeSizedThroughFree;
    gJotTable = &gJotCallbacks;
    StringPool::Init(u32(gJotParams.word[kJotParamStringPool]));
    gJotTempList = JotTempList::Create(u32(gJotParams.word[kJotParamTempList]));
    const s32 unloads = gJotParams.word[kJotParamPendingUnloads];
    // A negative count is taken as 0; converted directly, -1 would ask for 4294967295 entries.
    JotCreatePendingUnloads(unloads > 0 ? u32(unloads) : 0);
    // The shared values are made before the interpreter and the player, the order JotReset also
    // keeps when it brings the player up again.
    JotValueInitialize();
    JotSetInterpreter(JotActionInterpreter::Create(gJotParams));
    gJotPlayer = JotAnimationPoolData::Create(gJotParams);
    JotGetRenderStateStack().Init(kJotRenderStateEntries);
    JotResetRenderLimitReport();
    // Set last: the movie and loader entry points do nothing until this is true.
    gJotInitialised = true;
}

// Empties a running player and makes it ready again without giving up the interpreter, the player
// object or the pools. Call it only between JotInit and JotShutdown, because the player and the
// temporary list are used without a test.
void JotReset()
{
    gJotShuttingDown = true;
    // The interpreter is told for the whole teardown; the flag is lifted again at the end, once
    // the new state stands.
    if (JotActionInterpreter* interpreter = JotGetInterpreter())
        interpreter->SetShuttingDown(true);
    gJotPlayer->PreDestroy();
    JotScriptFunctionBase::FreeStaticData();   // the registers let go of their values before the sweep
    JotProcessLevelUnloads(1);
    JotDropMovies();
    JotEndFrameUpdates();
    JotValueShutdown(1);
    JotCleanNativeFunctions();
    // The sweep follows the release of levels, movies and shared values, so that none of them
    // still holds what it should collect.
    JotCollectAll();
    JotDestroySingletons();
    gJotTempList->Flush();
    // From here on the player is rebuilt: a new display list, then new shared values, then the
    // player and the registers that use them.
    gJotPlayer->NewDisplayListState();
    JotValueInitialize();
    gJotPlayer->Reset();   // the undefined value is new
    JotScriptFunctionBase::InitStaticData(gJotParams);
    gJotBackgroundSent = false;
    gJotShuttingDown = false;
    if (JotActionInterpreter* interpreter = JotGetInterpreter())
        interpreter->SetShuttingDown(false);
}

// Takes the player down for good. Unlike JotReset it destroys the interpreter and the player, then
// the string pool and the temporary list; the memory pools stay until JotShutdownMemory.
void JotShutdown(int how)
{
    gJotShuttingDown = true;
    if (JotActionInterpreter* interpreter = JotGetInterpreter())
        interpreter->SetShuttingDown(true);
    if (gJotPlayer)
        gJotPlayer->PreDestroy();
    JotProcessLevelUnloads(1);
    JotDropMovies();
    JotEndFrameUpdates();
    if (JotActionInterpreter* interpreter = JotGetInterpreter())
        interpreter->Destroy();
    // Cleared at once so that JotGetInterpreter no longer hands out the destroyed interpreter
    // during the steps below.
    JotSetInterpreter(nullptr);
    JotValueShutdown(how);
    JotCleanNativeFunctions();
    JotCollectAll();
    JotDestroySingletons();
    gJotTempList->Flush();
    // The player object outlives the sweep and is destroyed only after it; PreDestroy above did
    // the part that had to come earlier.
    if (gJotPlayer)
        gJotPlayer->DestroyAfterSweep();
    gJotPlayer = nullptr;
    JotGetRenderStateStack().Free();
    JotDestroyPendingUnloads();
    // Assigning a fresh string gives up the hold on the shared empty block before the string pool
    // goes.
    gJotEmptyHold = JotNativeString();
    StringPool::Teardown();
    // Flushed a second time so that anything listed since the first flush is let go before the
    // list itself is destroyed.
    gJotTempList->Flush();
    gJotTempList->Destroy();
    gJotTempList = nullptr;
    gJotTable = nullptr;
    // The free lists are emptied after the teardown steps, whose releases can still add cells to
    // them.
    JotPrimitive::FlushFreeLists();
    JotString::FlushFreeList();
    gJotShuttingDown = false;
    gJotInitialised = false;
    gJotMemoryCeiling = 0;   // the next start's host sets its own
}

// The last step of all, after JotShutdown. The null tests and the cleared pointers make a second
// call do nothing.
void JotShutdownMemory()
{
    if (gJotGeneralPool)
        gJotGeneralPool->Destroy(true);
    gJotGeneralPool = nullptr;
    if (gJotValuePool) {
        gJotValuePool->Destroy(false);
        // The value pool's object is returned to the host here as a separate step, with its size,
        // so Destroy must come first.
        JotHostFreeSized(gJotValuePool, sizeof(JotValuePool));
    }
    gJotValuePool = nullptr;
}

// ---- Movies and levels --------------------------------------------------------------------------------------

void JotLoadMovie(const char* path, const char* target)
{
    // Lets the background colour be claimed again for the new movie; this happens even when the
    // player is not started and the load is refused.
    gJotBackgroundSent = false;
    if (!gJotInitialised)
        return;
    JotLinker::Load(JotNativeString(path), JotNativeString(target));
}

void JotFileLoaded(JotLoadedFile* record, void* image, u32 imageSize, JotConstFile* constFile, u32 constSize,
                   u32 movie)
{
    if (!record)
        return;
    record->AddRef();   // held while the files are handed over
    record->OnDataLoaded(image, imageSize, constFile, constSize, movie);
    // The record may be gone after this if the hand-over dropped the other references, so it is
    // not used again.
    record->Release();
}

// Finds or creates the record for a movie and gives the caller one load on it. That load is given
// back by JotIsFileLinked. The result is null when the player is not started or no name is given.
void JotGetLoadedFile(JotLoadedFile** result, const char* movie)
{
    if (!result)
        return;
    *result = nullptr;
    if (!gJotInitialised || !movie)
        return;
    JotLoadedFile* record = JotLoadedFile::FindOrCreate(movie);
    // The load is added before the look-up's reference is released; in the other order the record
    // could lose its last reference in between.
    record->AddLoad();
    record->Release();   // the look-up's reference became the load's
    *result = record;
}

void JotUnloadFile(const char* movie)
{
    if (gJotInitialised && movie)
        JotLoadedFile::UnloadByName(movie);
}

// More than a query: it also drops one load, so call it once for each load obtained from
// JotGetLoadedFile and do not use the record afterwards without another hold.
int JotIsFileLinked(JotLoadedFile* record)
{
    if (!record)
        return 0;
    // Read before DropLoad, which may be the end of the record.
    const int linked = record->GetState() == JotLoadedFile::kLinked ? 1 : 0;
    record->DropLoad();
    return linked;
}

void JotUpdateLoader()
{
    if (gJotInitialised)
        JotLinker::Update();
}

// Answers the level, creating a placeholder for one that does not exist yet. Null therefore means
// that the player itself is not up.
JotValue* JotGetLevel(int level)
{
    if (!gJotPlayer || !gJotPlayer->Root().State())
        return nullptr;
    if (JotCIH* found = JotFindLevel(level))
        return found;
    JotCIH* placeholder = JotCIH::Create(kJotTypeLevelPlaceholder, nullptr);
    placeholder->SetLockCount(1);
    placeholder->SetDepthWord(JotLevelDepthWord(level));
    JotDisplayListState* levels = gJotPlayer->Root().State();
    // Inserted behind the predecessor found for this level number, so that the list keeps its
    // order.
    levels->insert(levels->FindPredecessor(level, nullptr), placeholder);
    return placeholder;
}

// The size the movie on the first level was made for (its stage); 0 by 0 while that level shows no movie.
void JotGetMovieSize(s32* width, s32* height)
{
    s32 w = 0, h = 0;
    // JotFindLevel, not JotGetLevel, so that asking for the size does not create a placeholder.
    JotCIH* root = gJotPlayer ? JotFindLevel(0) : nullptr;
    if (root && root->GetType() == kJotTypeMovie && root->IsDefined() && root->Data()) {
        if (const u8* movie = static_cast<JotTimelineInst*>(root->Data())->character) {
            // The movie data is kept in the file's big-endian order, so the fields are read
            // through EBE and not directly.
            w = s32(EBE::Read32(movie + JotLayout::kMovieWidth));
            h = s32(EBE::Read32(movie + JotLayout::kMovieHeight));
        }
    }
    // Either pointer may be null when the caller wants only one of the two.
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// A level without instance data (a placeholder) has no timeline; no level has one until movies load.
int JotGetCurrentFrame(int level)
{
    JotGetLevel(level);
    return -1;
}

int JotGetFrameCount(int) { return 0; }

int JotIsPlaying(int level)
{
    JotCIH* root = JotFindLevel(level);
    if (!root || root->GetType() != kJotTypeMovie || !root->IsDefined())
        return -1;
    return 0;
}

void JotCountInstances(JotInstanceCounts* counts)
{
    if (counts && gJotPlayer)
        gJotPlayer->Root().CountInstances(*counts);
}

int JotHasDrawableInstances() { return gJotPlayer && gJotPlayer->Root().HasDrawableInstances() ? 1 : 0; }

void JotClearInstanceCounts(JotInstanceCounts* counts)
{
    if (counts)
        *counts = JotInstanceCounts{};
}

void JotResetInstanceCounts(JotInstanceCounts* counts) { JotClearInstanceCounts(counts); }

// ---- Scripts and values -------------------------------------------------------------------------------------
// Paths are resolved from level 0 as a script's variable names are.

void JotSetInternalVariable(const char* path, const char* value)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    // A missing level 0 becomes a placeholder here, so the root is null only while there is no
    // player.
    JotValue* root = JotGetLevel(0);
    if (!interpreter || !root || !path)
        return;
    // A null value is stored as the empty string.
    interpreter->_setVariable(root, nullptr, JotNativeString(path), JotString::Create(value ? value : ""), 1, 1, 0);
}

void JotGetInternalVariable(const char* path, char* buffer, u32 size)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* root = JotGetLevel(0);
    // If the interpreter, the root or the path is missing, the text comes from the undefined
    // value; the buffer gets an empty string only when the value itself is null.
    JotValue* value = interpreter && root && path
                          ? interpreter->_getVariable(root, nullptr, JotNativeString(path), 1, 1, 0)
                          : JotUndefined();
    if (value)
        value->toCString(buffer, size);
    else
        JotCopyText("", 0, buffer, size);
}

// Calls a function the name resolves to from the target (level 0's root for none, else a path from it) with
// the arguments pushed last first; the result's text goes to the buffer. The stack is left as it was found.
// More than 32 arguments would overrun the argument array: nothing is called and the result is empty.
static void JotCallWithValues(const char* name, char* result, u32 resultSize, const char* target, int argc,
                       JotValue* const* values)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* root = JotGetLevel(0);
    if (argc < 0 || argc > kJotMaxCallArguments || !interpreter || !root || !name) {
        JotCopyText("", 0, result, resultSize);
        return;
    }
    JotValue* on = target ? interpreter->_getVariable(root, nullptr, JotNativeString(target), 1, 1, 0) : root;
    // The stack height is noted before the arguments go on; both the test for a result and the
    // final clean-up measure against it.
    const u32 before = interpreter->Values().Count();
    // Three arguments are pushed as values[2], values[1], values[0], which leaves the first one on
    // top. A null entry is passed as the undefined value.
    for (int i = argc - 1; i >= 0; --i)
        interpreter->Push(values[i] ? values[i] : JotUndefined());
    JotValue* function = interpreter->_getVariable(on, nullptr, JotNativeString(name), 1, 1, 0);
    // The call state saved here must be restored with the same token before the result is read.
    const u32 save = interpreter->PushCallState();
    interpreter->callFunction(on, function, u32(argc));
    interpreter->PopCallState(save);
    // Only a stack higher than before holds a result: from a height of 5, a height of 6 gives the
    // top value and 5 gives an empty text.
    JotValue* top = interpreter->Values().Count() > before ? interpreter->Values().Top() : nullptr;
    if (top)
        top->toCString(result, resultSize);
    else
        JotCopyText("", 0, result, resultSize);
    // Popped only after the text has been copied, since the stack may hold the last reference to
    // the result.
    interpreter->Values().PopTo(before);
}

void JotCallFunction(const char* name, char* result, u32 resultSize, const char* target, int argc, ...)
{
    // Tested here as well as in JotCallWithValues because the array below is filled first: a
    // larger count would write past its end before the other test ran.
    if (argc < 0 || argc > kJotMaxCallArguments) {
        JotCopyText("", 0, result, resultSize);
        return;
    }
    JotValue* values[kJotMaxCallArguments];
    va_list args;
    va_start(args, argc);
    for (int i = 0; i < argc; ++i) {
        // Each extra argument must be a text pointer. A null one becomes the empty string, whereas
        // JotCallFunctionWithValues passes null on as the undefined value.
        const char* text = va_arg(args, const char*);
        values[i] = JotString::Create(text ? text : "");
    }
    va_end(args);
    JotCallWithValues(name, result, resultSize, target, argc, values);
}

void JotCallFunctionWithValues(const char* name, char* result, u32 resultSize, const char* target, int argc, ...)
{
    if (argc < 0 || argc > kJotMaxCallArguments) {
        JotCopyText("", 0, result, resultSize);
        return;
    }
    JotValue* values[kJotMaxCallArguments];
    va_list args;
    va_start(args, argc);
    // The extra arguments must be JotValue pointers, and their number must match argc: nothing
    // here can check either.
    for (int i = 0; i < argc; ++i)
        values[i] = va_arg(args, JotValue*);
    va_end(args);
    JotCallWithValues(name, result, resultSize, target, argc, values);
}

void JotSetMemoryCeiling(u32 bytes) { gJotMemoryCeiling = bytes; }

void JotRequestCollect() { gJotCollectRequested = true; }
bool JotIsCollectRequested() { return gJotCollectRequested; }

// Carries out a collection asked for earlier, at a moment the caller chooses, so JotRequestCollect
// itself stays a mere flag and may be called repeatedly for one collection.
void JotCollectIfRequested()
{
    if (!gJotCollectRequested)
        return;
    JotCollectGarbage();
    // Cleared after the collection, so a request made while it runs counts as served by it.
    gJotCollectRequested = false;
}

// Text that does not start with a number gives 0, as atof does. The pointer must not be null.
float JotStringToFloat(const char* text) { return float(std::atof(text)); }

void JotSetScriptVersion(int version) { gJotScriptVersion = version; }
int  JotGetScriptVersion() { return gJotScriptVersion; }

const char* JotTypeIdText(const JotValue* value)
{
    // One static buffer serves all calls: the next call overwrites the text, so copy it to keep
    // it. A type of 40 reads "0x28", a null value "0x0".
    static char text[16];
    std::snprintf(text, sizeof(text), "0x%X", value ? value->GetType() : 0u);
    return text;
}

u32 JotValueCellSizeOfType(u32 type)
{
    // Indexed by type number, so the order must follow the type numbering. Entries are bytes and
    // cannot hold a size above 255.
    static const u8 kSizes[47] = {
        0, 4, 0, 12, 16, 16, 16, 16, 16, 40,           //  0 ..  9
        0, 12, 100, 100, 100, 100, 100, 100, 100, 100, // 10 .. 19
        36, 48, 48, 36, 36, 36, 40, 36, 36, 104,       // 20 .. 29
        36, 36, 44, 44, 40, 40, 68, 20, 36, 36,        // 30 .. 39
        0, 44, 40, 56, 56, 72, 100,                    // 40 .. 46
    };
    // Types 47 and up answer 0 instead of reading past the table.
    return type < E_ARRAY_COUNT(kSizes) ? kSizes[type] : 0;
}

u32 JotValueCellSize(const JotValue* value) { return value ? JotValueCellSizeOfType(value->GetType()) : 0; }

// ---- Focus and extensions -----------------------------------------------------------------------------------
// The focus is the player object's (JotFocus.cpp); the input mask is an instance a path names. The extension
// registry arrives with the extension objects: until then there is none to keep extensions in.

void JotValidateFocus()
{
    if (gJotPlayer)
        gJotPlayer->setValidFocusButton();
}

int JotSetInputMask(const char* path)
{
    if (!gJotPlayer)
        return 0;
    // No path removes the mask, and this counts as success.
    if (!path) {
        gJotPlayer->SetInputMask(nullptr);
        return 1;
    }
    JotActionInterpreter* interpreter = JotGetInterpreter();
    JotValue* root = JotGetLevel(0);
    JotValue* named = interpreter && root ? interpreter->_getVariable(root, nullptr, JotNativeString(path), 1, 1, 0)
                                          : nullptr;
    // Only an instance may be cast to JotCIH below. On failure the mask set earlier stays in
    // force.
    if (!named || !named->IsInstance())
        return 0;
    gJotPlayer->SetInputMask(static_cast<JotCIH*>(named));
    return 1;
}

void JotRegisterExtension(JotExtObject*) {}
void JotUnRegisterExtension(JotExtObject*) {}
void JotUnRegisterExtension(const char* name)
{
    JotObject* registry = JotGetExtensionRegistry();
    if (!registry || !name)
        return;
    const JotNativeString key(name);
    JotValue* extension = registry->Hash().Lookup(key);
    if (!extension)
        return;
    // The table may hold the last reference, so the extension is kept alive until its entry has
    // been removed; the Release below can then destroy it without the table still pointing at it.
    extension->AddRef("void JotUnRegisterExtension(const char *)", "src/external/jot/source/Jot/Jot", __LINE__);
    registry->Hash().Unset(key);
    extension->Release("void JotUnRegisterExtension(const char *)", "src/external/jot/source/Jot/Jot", __LINE__);
}

void JotSetXmlProvider(JotXmlProvider* provider)
{
    // Null is ignored: a provider can be replaced by another but not removed.
    if (provider)
        gJotXmlProvider = provider;
}

JotXmlProvider* JotGetXmlProvider() { return gJotXmlProvider; }

// ---- Helpers ------------------------------------------------------------------------------------------------

// The size sits in an 8-byte prefix (not 4), so that the blocks behind it, which hold pointers, stay 8-byte
// aligned.
void* JotAlloc(u32 n)
{
    u8* block = static_cast<u8*>(JotPoolAlloc(n > 0xFFFFFFFFu - 8 ? 0xFFFFFFFFu : n + 8));   // never wraps
    // Bytes 0 to 3 hold the caller's size, 4 to 7 are zero and the caller's memory starts at 8: a
    // request for 100 takes 108 from the pool. JotFree relies on this layout.
    std::memcpy(block, &n, 4);
    std::memset(block + 4, 0, 4);
    return block + 8;
}

// Takes only pointers from JotAlloc, since it reads the size from the 8 bytes in front; null is
// ignored. The pool gets back the same size it gave, 108 for a request of 100.
void JotFree(void* p)
{
    if (!p)
        return;
    u8* block = static_cast<u8*>(p) - 8;
    u32 n;
    std::memcpy(&n, block, 4);
    JotPoolFree(block, n + 8);
}

JotValue* JotCreateString(const char* text) { return JotString::Create(text); }

// Reads two numbers joined by an underscore from the end of a name: "cell12_7" gives a = 12 and b
// = 7. The outputs are valid only when the answer is true, because b is written before the first
// number has been checked.
bool JotParseGridSuffix(const JotNativeString& name, int* a, int* b)
{
    const char* s = name.c_str();
    int i = int(name.Length()) - 1;
    // The cast to u8 matters: isdigit is undefined for negative values, which a plain char can
    // hold.
    if (i < 0 || !std::isdigit(u8(s[i])))
        return false;
    while (i > 0 && std::isdigit(u8(s[i])))
        --i;
    // The scan stops on the character before the last digits, which must be an underscore with
    // something in front of it.
    if (s[i] != '_' || i == 0)
        return false;
    if (b)
        *b = std::atoi(s + i + 1);
    int j = i - 1;
    while (j > 0 && std::isdigit(u8(s[j])))
        --j;
    // The scan back also stops at index 0, which may itself be a digit: "12_7" starts at 0, while
    // "cell12_7" stops on the second l and starts one further, at 4.
    const int start = std::isdigit(u8(s[j])) ? j : j + 1;
    // No digit directly before the underscore, as in "x_7": start is 1 but the last possible place
    // is 0.
    if (start > i - 1)
        return false;
    if (a)
        *a = std::atoi(s + start);
    return true;
}

// True for the first caller only, until JotLoadMovie or JotReset opens the claim again, so the
// background colour is taken once per movie load.
bool JotClaimBackgroundColour()
{
    if (gJotBackgroundSent)
        return false;
    gJotBackgroundSent = true;
    return true;
}

void JotTraceText(const char* text)
{
    if (gJotCallbacks.Trace && text)
        gJotCallbacks.Trace("%s", text);
}
