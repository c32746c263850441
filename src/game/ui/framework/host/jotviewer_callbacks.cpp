// The host's side of the player's callback table and the state the callbacks keep beside the host object.
//
// Slots this host does not fill yet (constant files 10, custom shapes 33) stay null until they are built; the
// drawing slots 30-32 are jotviewer_drawing.cpp's, the text fields' 18-20 jotviewer_text.cpp's (the text
// folder installs what they call: UIInstallTextProvider, UIInstallTextDrawing). Movie files, bitmaps and shape geometry (8, 9, 25-28) are the
// movie loader's (uimovieloader.h). FSCommand and LoadVars requests reach no command,
// file or network: scripts cannot make the game run anything.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Jot.h"
#include "memory/e_heap.h"
#include "text/e_log.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uimovieloader.h"

namespace {

ETimerRecord* gClockStamp;   // the UI clock's stamp, made when the callbacks are installed

void  Nothing() {}
void  IgnoreColour(u32) {}
void  IgnoreDebugSend(const void*, u32) {}
void  IgnoreText(const char*) {}
void  IgnoreConstFile(JotConstFile*) {}
void  IgnoreCommand(const char*, const char*) {}
void  IgnoreLoadVars(const char*, const char*, const char*, const char*, int) {}
u32   NoSound(u32, int, const char*) { return 0; }
void  IgnoreSound(u32) {}
int   NoSoundCommand(u32, const char*) { return 0; }
void  IgnoreGeometry(u32) {}
int   NoHit(JotValue*, float, float) { return 0; }
void  NoCalendar(JotCalendarTime*, int) {}
int   NoBytes(const char*, int) { return 0; }
float StageHeight() { return float(JotViewer::kStageHeight); }
float StageWidth() { return float(JotViewer::kStageWidth); }

// Script trace output goes to the log as text, never as a format, one line each, beginning "JotTrace: ". A
// script's trace action hands over its line whole (with the prefix and the newline); the player's own
// diagnostics come without them. The player's tests read these lines.
void Trace(const char* format, ...)
{
    static const char kPrefix[] = "JotTrace: ";
    char text[512];
    va_list list;
    va_start(list, format);
    std::vsnprintf(text, sizeof(text), format, list);
    va_end(list);
    const size_t length = std::strlen(text);
    const bool prefixed = std::strncmp(text, kPrefix, sizeof(kPrefix) - 1) == 0;
    const bool ended = length > 0 && text[length - 1] == '\n';
    ELog("%s%s%s", prefixed ? "" : kPrefix, text, ended ? "" : "\n");
}

// A member the movie writes: the root's ready signal, the movie's input switches, then every listener.
void OnSetMember(const char* name, const char* value)
{
    if (JotViewer* viewer = JotViewer::Get())
        viewer->OnSetMember(name, value);
}

// A member the movie reads, as a script string: a platform variable, a listener's answer or the name itself.
JotValue* OnGetMember(const char* name)
{
    JotViewer* viewer = JotViewer::Get();
    if (!viewer || !name)
        return nullptr;
    char* answer = viewer->AnswerMember(name);
    if (!answer)
        return nullptr;
    JotValue* value = JotCreateString(answer);
    JotViewer::Free(answer);
    return value;
}

// The two texts a script's loadVariables receives: the game's query, or the empty answer.
JotValue* LoadVariablesQuery(const char*, JotValue*, JotValue*, const JotNativeString*)
{
    return JotCreateString(JotViewer::kLoadVariablesQuery);
}

JotValue* LoadVariablesEmpty(JotActionInterpreter*, JotValue*, JotValue*)
{
    return JotCreateString(JotViewer::kLoadVariablesEmpty);
}

} // namespace

void JotViewerFillDrawing(JotGameCallbacks& table);   // jotviewer_drawing.cpp
void JotViewerFillText(JotGameCallbacks& table);      // jotviewer_text.cpp

void* JotViewer::Alloc(u32 bytes) { return EHeap::GetJotHeap()->JotAlloc(bytes ? bytes : 1); }

void JotViewer::Free(void* block)
{
    if (block && EHeap::GetJotHeap())
        EHeap::GetJotHeap()->JotFree(block);
}

void JotViewerFillCallbacks()
{
    JotGameCallbacks& t = gJotCallbacks;
    t = JotGameCallbacks{};
    t.Alloc = JotViewer::Alloc;
    t.Free = JotViewer::Free;
    t.FreeSized = nullptr;   // the player then frees through Free
    t.Reserved3 = Nothing;
    t.SetBackgroundColour = IgnoreColour;
    t.Trace = Trace;
    t.DebugSend = IgnoreDebugSend;
    t.DebugText = IgnoreText;
    t.ConstFileDone = IgnoreConstFile;
    t.RequestFile = UIMovieLoader::OnLoadMovieRequest;
    t.ReleaseFile = UIMovieLoader::OnReleaseFile;
    t.FileLoadedNotify = nullptr;
    t.FSCommand = IgnoreCommand;
    t.LoadVariablesQuery = LoadVariablesQuery;
    t.LoadVariablesEmpty = LoadVariablesEmpty;
    t.SetVariableHook = OnSetMember;
    t.GetInternalVariable = OnGetMember;
    t.LoadVarsRequest = IgnoreLoadVars;
    t.ResolveSound = NoSound;
    t.ReleaseSound = IgnoreSound;
    t.SoundCommand = NoSoundCommand;
    t.Reserved24 = Nothing;
    t.LoadBitmap = UIMovieLoader::LoadBitmap;
    t.ReleaseBitmap = UIMovieLoader::ReleaseBitmap;
    t.LinkBitmap = UIMovieLoader::LinkBitmap;
    t.GetShapeGeometry = UIMovieLoader::GetShapeGeometry;
    t.ReleaseShapeGeometry = IgnoreGeometry;
    t.RenderFilter = nullptr;   // every character is drawn
    t.HitTestShape = NoHit;
    t.GetCalendarTime = NoCalendar;
    t.GetBytesTotal = NoBytes;
    t.GetBytesLoaded = NoBytes;
    t.UndefinedVariable = nullptr;
    t.GetStageHeight = StageHeight;
    t.GetStageWidth = StageWidth;
    JotViewerFillDrawing(t);
    JotViewerFillText(t);
    if (!gClockStamp)
        gClockStamp = new ETimerRecord{};
}

void JotViewerClearCallbacks()
{
    delete gClockStamp;
    gClockStamp = nullptr;
    gJotCallbacks = JotGameCallbacks{};
}

ETimerRecord* JotViewerClockStamp() { return gClockStamp; }
