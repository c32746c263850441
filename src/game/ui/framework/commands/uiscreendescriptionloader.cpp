// Screens described in the program, written and sent to the root movie (see
// ui/framework/commands/uiscreendescriptionloader.h).
#include "ui/framework/commands/uiscreendescriptionloader.h"

#include <cstring>

#include "text/e_log.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/host/jotviewer.h"

namespace uiscreendescriptionloader {

// Turns a described screen, an array of tag and value texts, into one text and sends it to the
// root movie. Load runs ParseScreen twice over the same array, first to add up lengths and then to
// write, so both walks must take identical decisions for the buffer to fit. WalkElement recurses
// once per nested element, ReadValues takes the value of the element that is open, and EmitValue
// adds the player's digit where the tag needs it. Position, state and current tag are members
// shared by the whole recursion, and a failure in a child ends its parents too.
const char* const kTags[] = {
    "<x>",       "<y>",      "<h>",      "<w>",      "<z>",       "<vis>",     "<strvar>",  "<btnname>",
    "<type>",    "<clr>",    "<fnt>",    "<strans>", "<htrans>",  "<txtalgn>", "<style>",   "<plyr>",
    "<alpha>",   "<scrnid>", "<swfid>",  "<shdrid>", "<setvar>",  "<swffn>",   "<rot>",     "<scrn>",
    "<subscrn>", "<lbox>",   "<spane>",  "<txt>",    "<btn>",     "<shdr>",    "<swf>",     "<msk>",
    "<arwup>",   "<arwdn>",  "<scrlbg>", "<scrlthm>", "<txtid>",  "<mskid>",   "<subscrnid>", "<spaneid>",
    "<lboxid>",
};

// The ids that take the player's digit ("<spaneid>" does not).
const char* const kIdTags[] = {"<scrnid>", "<swfid>", "<shdrid>", "<subscrnid>", "<txtid>", "<mskid>", "<lboxid>",
                               "<setvar>"};

// The longest closing tag, "</subscrnid>", takes 13 bytes with its terminator, so a longer new tag
// has room to spare.
constexpr u32 kClosingBytes = 64;   // every tag of the table and its "</" fit

bool Is(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
bool IsValue(const char* text) { return text && text[0] != '<'; }
bool IsClosing(const char* text) { return text && text[0] == '<' && text[1] == '/'; }

bool IsIdTag(const char* tag)
{
    for (const char* id : kIdTags)
        if (Is(tag, id))
            return true;
    return false;
}

} // namespace uiscreendescriptionloader

using namespace uiscreendescriptionloader;

bool UIScreenDescriptionTag(const char* text)
{
    for (const char* tag : kTags)
        if (Is(text, tag))
            return true;
    return false;
}

// The terminator lands one past the copied text and the next call overwrites it. That is why the
// buffer needs one byte more than mSize, and why the output is a complete text even when the walk
// stops early.
void UIScreenDescriptionLoader::Emit(const char* text, u32 pass)
{
    const u32 n = u32(std::strlen(text));
    if (pass == kSize) {
        mSize += n;
    } else if (mWrite) {
        std::memcpy(mWrite, text, n);
        mWrite += n;
        *mWrite = 0;
    }
}

// Decides by mCurrentTag, not by the value. For player 1, "getloc:MDI_title" under "<strvar>"
// becomes "getloc:1MDI_title", and "MDI" under "<scrnid>" becomes "1MDI".
void UIScreenDescriptionLoader::EmitValue(const char* value, u32 pass)
{
    const char digit[2] = {char('0' + mPlayer), 0};
    static const char kGetLoc[] = "getloc:";
    if (Is(mCurrentTag, "<plyr>")) {
        Emit("0", pass);
    } else if (Is(mCurrentTag, "<strvar>") && std::strncmp(value, kGetLoc, sizeof(kGetLoc) - 1) == 0) {
        Emit(kGetLoc, pass);
        Emit(digit, pass);
        Emit(value + sizeof(kGetLoc) - 1, pass);
    } else if (IsIdTag(mCurrentTag)) {
        Emit(digit, pass);
        Emit(value, pass);
    } else {
        Emit(value, pass);
    }
}

void UIScreenDescriptionLoader::ReadValues(const char* const* d, u32 pass)
{
    u32 values = 0;
    // Stops at a tag or at the ending null without consuming it, so the caller decides what that
    // entry means.
    while (IsValue(d[mPosition])) {
        if (++values > 1) {
            mState = kInvalid;
            return;
        }
        mValue = d[mPosition];
        EmitValue(mValue, pass);
        ++mPosition;
    }
}

void UIScreenDescriptionLoader::WalkElement(const char* const* d, u32 pass)
{
    ReadValues(d, pass);
    if (mState == kInvalid)
        return;
    const char* tag = d[mPosition];
    if (!UIScreenDescriptionTag(tag)) {
        mState = kInvalid;
        return;
    }
    Emit(tag, pass);
    ++mPosition;
    if (!d[mPosition] || IsClosing(d[mPosition])) {
        mState = kInvalid;   // an element without a value or a child
        return;
    }
    char closing[kClosingBytes] = "</";
    // Skips the tag's own "<", so "<txt>" gives "</txt>". The 3 leaves room for the "</" already
    // there and the terminator.
    std::strncat(closing, tag + 1, sizeof(closing) - 3);
    for (;;) {
        // Set again on each round because a child's walk leaves its own tag here.
        mCurrentTag = tag;
        ReadValues(d, pass);
        if (mState == kInvalid)
            return;
        if (!d[mPosition]) {
            mState = kInvalid;   // the description ended inside the element
            return;
        }
        if (Is(d[mPosition], closing))
            break;
        // A closing tag that belongs to another element also comes here, and fails the table check
        // because the table holds opening forms only.
        WalkElement(d, pass);
        if (mState == kInvalid)
            return;
    }
    Emit(closing, pass);
    if (Is(closing, "</scrn>")) {
        mState = kFinished;
        return;
    }
    ++mPosition;
    // The root ends above at "</scrn>", so here a parent is still open and another tag must
    // follow.
    if (!d[mPosition] || d[mPosition][0] != '<')
        mState = kInvalid;
}

u32 UIScreenDescriptionLoader::ParseScreen(const char* const* description, u32 pass)
{
    if (!description || !Is(description[0], "<scrn>"))
        return 0;
    mState = kRunning;
    mPosition = 0;
    mValue = nullptr;
    mCurrentTag = nullptr;
    if (pass == kSize)
        mSize = 0;
    else
        mWrite = mOutput;
    if (pass == kWrite && mWrite)
        *mWrite = 0;
    WalkElement(description, pass);
    return mState == kFinished ? 1 : 0;
}

void UIScreenDescriptionLoader::Load(const char* const* description, u32 playerNumber, u32 playerArgument)
{
    SetPlayer(playerNumber);
    // The result is not needed: an invalid description stops at the same entry in both walks, so
    // mSize still matches what gets written.
    ParseScreen(description, kSize);
    char* text = new char[mSize + 1];
    if (!text)
        return;
    text[0] = 0;
    SetOutput(text);
    ParseScreen(description, kWrite);
    if (mState != kFinished)
        ELog("UI: screen description \"%.40s\" is invalid after %u texts; sent as far as written\n",
             description && description[0] ? description[0] : "", mPosition);
    // Keeps the argument to one character, so 12 is sent as "2".
    const char digit[2] = {char('0' + (playerArgument % 10)), 0};
    if (JotViewer* host = JotViewer::Get())
        host->CallMovieFunction(JotCommandBuilder::kFunction, nullptr, nullptr, 3, "LoadWidget", text, digit);
    delete[] text;
    // Clears the pointers to the freed buffer, so a later write pass without a new SetOutput
    // writes nothing.
    SetOutput(nullptr);
}
