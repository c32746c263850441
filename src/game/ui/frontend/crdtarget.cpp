// The credits screen (see ui/frontend/crdtarget.h).
#include "ui/frontend/crdtarget.h"

#include <cstdio>
#include <cstring>

#include "foundation/refstring.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "threads/e_frameclock.h"
#include "ui/base/uidelegate.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uirendercallbackregistry.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/text/jottextfont.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/framework/text/uitextfields.h"
#include "ui/framework/text/uitextrender.h"
#include "ui/frontend/mmutarget.h"
#include "ui/frontend/uinames.h"

namespace {

constexpr u32 kPlayer = 0;
constexpr char16_t kLineFeed = 10;
constexpr char16_t kReturn = 13;
constexpr const char16_t* kSampleWord = u"Credits";   // measured once for the height of a line
constexpr const char* kBoxShape = "0CRD_credits_box";
constexpr u32 kWhite = 0xFFFFFF;

bool EndsLine(char16_t c) { return c == 0 || c == kLineFeed || c == kReturn; }

// The length of the line break at `text` (carriage return, carriage return, line feed: 3; carriage return,
// line feed: 2; any other break character: 1; the terminator: 0).
u32 BreakLength(const char16_t* text)
{
    if (text[0] == 0)
        return 0;
    if (text[0] == kReturn && text[1] == kReturn && text[2] == kLineFeed)
        return 3;
    if (text[0] == kReturn && text[1] == kLineFeed)
        return 2;
    return 1;
}

u32 Length(const char16_t* text)
{
    u32 n = 0;
    while (text[n])
        ++n;
    return n;
}

// Lays `count` units of `line` out in a box one line high at (left, y); the copy it lays out is kept in
// `scratch` (the layout does not own its text).
void LayOutLine(JotTextMarkup& layout, char16_t* scratch, const char16_t* line, u32 count, f32 left, f32 right,
                f32 y, f32 lineHeight, const f32 colour[4])
{
    std::memcpy(scratch, line, count * sizeof(char16_t));
    scratch[count] = 0;
    layout.Parse(left, y, right, y + lineHeight, colour, 0, scratch, CRDTarget::kTextSize);
}

} // namespace

f32                    CRDTarget::sScrollPosition = 0.0f;
CRDTarget::BlockSource CRDTarget::sBlockSource = nullptr;

CRDTarget::CRDTarget() : UITarget(kName)
{
    RegisterUpdate(kUpdatePriority);
    for (const char* name : {"0CRD_exists", "0CRD_credits_done", "0CRD_flipbook_mode"})
        RegisterGet(name);
    for (const char* name : {"0CRD_show_callback", "0CRD_hide_callback", "0CRD_start_credits", "0CRD_end_credits",
                             "0CRD_X_BUTTON"})
        RegisterSet(name);
    if (registered && shaderRegistry) {
        static const char* const kTeams[4] = {"0CRD_team1", "0CRD_team2", "0CRD_team3", "0CRD_team4"};
        shaderRegistry->RegisterById("0CRD_background", kBackgroundShader, GetName(), 0);
        for (u32 i = 0; i < 4; ++i)
            shaderRegistry->RegisterById(kTeams[i], kTeamShaders[i], GetName(), 0);
    }
    if (registered && renderCallbackRegistry) {
        UIDelegate* box = new UIDelegate();   // the registry owns it from here
        box->Bind(this, &CRDTarget::DrawCreditsBox);
        renderCallbackRegistry->Register(kBoxShape, box, GetName());
    }
}

CRDTarget::~CRDTarget()
{
    if (mPhotoShown)
        HidePhoto();
    if (mRunning)
        EndRoll();
    if (mScreenOpen)
        if (UIScreenManager* screens = UIScreenManager::Get())
            screens->UnloadScreen(kScreen);
    UnregisterAll();
}

// ---- Opening and closing ----------------------------------------------------------------------------------

void CRDTarget::Start()
{
    mActive = true;
    mPhotoShown = false;
    mLastCheatState = CurrentGameRegistry().IsCheatOn(kPhotoCheat) != 0;
    if (mScreenOpen || mTweenRunning)
        return;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, kPlayer);
    mBuilder.BeginReflow();
    mBuilder.AddId("CRD", kPlayer);
    mBuilder.SetAlpha(0);
    mBuilder.AddId("CRD_background", kPlayer);
    mBuilder.SetColorAlpha(kBackgroundAlpha);   // black
    mBuilder.EndReflow();
    mBuilder.BeginTween("CRD", kFade, 0, "CRD_show_callback", kPlayer);
    mBuilder.SetAlpha(255);
    mBuilder.EndTween();
    mScreenOpen = true;
    mTweenRunning = true;
}

void CRDTarget::FadeOut()
{
    if (!mScreenOpen || mTweenRunning)
        return;
    mBuilder.BeginTween("CRD", kFade, 0, "CRD_hide_callback", kPlayer);
    mBuilder.SetAlpha(0);
    mBuilder.EndTween();
    mTweenRunning = true;
}

// ---- The movie's names ------------------------------------------------------------------------------------

void CRDTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    if (!name)
        return;
    const char* n = uinames::SkipPlayerDigit(name);
    if (std::strcmp(n, "CRD_show_callback") == 0) {
        mTweenRunning = false;
        BeginRoll();
    } else if (std::strcmp(n, "CRD_hide_callback") == 0) {
        mTweenRunning = false;
        if (MMUTarget* menu = MMUTarget::GetInstance())
            menu->RequestCloseCredits();
    } else if (std::strcmp(n, "CRD_end_credits") == 0 || std::strcmp(n, "CRD_X_BUTTON") == 0) {
        FadeOut();
    }
}

char* CRDTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(name);
    char answer[16] = "";
    if (std::strcmp(n, "CRD_exists") == 0) {
        mLoaded = true;
        std::snprintf(answer, sizeof answer, "loaded");
    } else if (std::strcmp(n, "CRD_credits_done") == 0) {
        std::snprintf(answer, sizeof answer, "%d", mDone ? 1 : 0);
    } else if (std::strcmp(n, "CRD_flipbook_mode") == 0) {
        std::snprintf(answer, sizeof answer, "0");   // the movie's flip-book variant is never used
    }
    return uinames::AnswerText(answer);
}

char16_t* CRDTarget::GetLocalizable(const char* name)
{
    (void)name;
    return uinames::AnswerWide(u"");
}

// ---- The photo --------------------------------------------------------------------------------------------

void CRDTarget::ShowPhoto()
{
    mBuilder.BeginReflow();
    mBuilder.AddId("CRD_photo", kPlayer);
    mBuilder.SetVisible(true);
    mBuilder.SetX(kPhotoStartX);
    mBuilder.EndReflow();
    mPhotoFrames = 0;
    mPhotoShown = true;
}

void CRDTarget::HidePhoto()
{
    JotCommandBuilder oneShot;
    oneShot.ReflowVisible("CRD_photo", 0, kPlayer);
    mPhotoShown = false;
}

void CRDTarget::Update()
{
    if (!mLoaded || !mActive)
        return;
    const bool cheat = CurrentGameRegistry().IsCheatOn(kPhotoCheat) != 0;
    if (cheat != mLastCheatState) {
        if (mPhotoShown)
            HidePhoto();
        else
            ShowPhoto();
        mLastCheatState = cheat;
    }
    if (!mPhotoShown)
        return;
    ++mPhotoFrames;
    const f32 t = f32(mPhotoFrames) / f32(kPhotoFrames);
    if (t > 1.0f) {
        HidePhoto();
        return;
    }
    const s32 x = s32((1.0f - t) * f32(kPhotoStartX) + t * f32(kPhotoEndX));
    JotCommandBuilder oneShot;
    oneShot.ReflowPosition("CRD_photo", x, kPhotoY, kPlayer);
}

// ---- The roll ---------------------------------------------------------------------------------------------

void CRDTarget::BeginRoll()
{
    if (mRunning)
        EndRoll();
    mDone = false;
    mRunning = true;
}

void CRDTarget::EndRoll()
{
    mDone = true;
    mRunning = false;
    mText.reset();
    mRead = 0;
}

u32 CRDTarget::GetBufferedLength() const { return mText ? Length(mText.get()) : 0; }

void CRDTarget::LoadFirstBlock()
{
    mText = std::make_unique<char16_t[]>(kTextCapacity);
    mText[0] = 0;
    mRead = 0;
    mNextBlock = 0;
    AppendNextBlock();
}

u32 CRDTarget::AppendNextBlock()
{
    char key[16];
    std::snprintf(key, sizeof key, "creditsblock%u", mNextBlock);
    mNextBlock = (mNextBlock + 1) % kBlocks;
    RefWString block;
    if (sBlockSource)
        sBlockSource(block, key);
    else
        CurrentGameRegistry().GetUIString(block, key);

    // The unread rest goes to the buffer's start, the block behind it, cut to what is left of the buffer.
    char16_t* text = mText.get();
    const u32 rest = Length(text + mRead);
    std::memmove(text, text + mRead, rest * sizeof(char16_t));
    mRead = 0;
    const char16_t* source = block.CStr();
    u32 count = source ? Length(source) : 0;
    if (count > kTextCapacity - 1 - rest)
        count = kTextCapacity - 1 - rest;
    if (count)
        std::memcpy(text + rest, source, count * sizeof(char16_t));
    text[rest + count] = 0;
    return count;
}

f32 CRDTarget::OpacityAt(f32 y, f32 top, f32 bottom) const
{
    const f32 range = bottom - top;
    const f32 upper = top + (0.5f + mFadeFraction / 2.0f) * range;
    const f32 lower = top + (0.5f - mFadeFraction / 2.0f) * range;
    if (y > upper)
        return bottom > upper ? 1.0f - (y - upper) / (bottom - upper) : 0.0f;
    if (y < lower)
        return lower > top ? 1.0f - (lower - y) / (lower - top) : 0.0f;
    return 1.0f;
}

f32 CRDTarget::RollSpeed(f32 boxHeight) const
{
    f32 speed = EFrameClock::sFrameTime * boxHeight * 0.1f * mSpeedFactor;
    if (EController* pad = EPlayerPorts::GetController(0)) {
        const u32 held = pad->GetDown(kNoFocus);
        if (held & kFastButton)
            speed *= 5.0f;
        else if (held & kStopButton)
            speed = 0.0f;
    }
    return speed;
}

void* CRDTarget::DrawCreditsBox(ERenderDevice* device, const UIRenderCallbackBlock* block)
{
    if (!mRunning || mDone || !block || !block->topLeft || !block->bottomRight || !block->colourMultiply ||
        !block->colourAdd)
        return nullptr;
    JotTextFont* font = JotGetTextFont();
    if (!font)
        return nullptr;
    const f32 left = block->topLeft[0], top = block->topLeft[1];
    const f32 right = block->bottomRight[0], boxBottom = block->bottomRight[1];
    const f32* multiply = block->colourMultiply;
    const f32* add = block->colourAdd;
    font->SetSize(kTextSize);

    if (!mText) {
        mLineHeight = font->Measure(kSampleWord).y;
        sScrollPosition = boxBottom - mLineHeight;
        LoadFirstBlock();
    }
    if (!(mLineHeight > 0.0f))
        return nullptr;   // a font that measures no height: nothing to roll
    const f32 bottom = boxBottom - mLineHeight;
    const f32 boxAlpha = multiply[3] + add[3];
    const f32 colour[4] = {multiply[0] + add[0], multiply[1] + add[1], multiply[2] + add[2], multiply[3] + add[3]};

    static char16_t scratch[kTextCapacity];
    f32 y = sScrollPosition;
    f32 first = 0.0f;
    bool walkedTop = false;
    u32 topNext = mRead;   // where the text goes on after the topmost line and its break
    u32 pos = mRead;
    u32 emptyBlocks = 0;
    while (y <= bottom) {
        char16_t* text = mText.get();
        if (text[pos] == 0) {
            // The end of the buffer: the next block behind the unread rest (which moves to the start). Ten
            // empty blocks in a row end the walk: there is no more text.
            const u32 moved = mRead;
            const u32 added = AppendNextBlock();
            pos -= moved;
            topNext -= moved;
            if (added == 0 && ++emptyBlocks >= kBlocks)
                break;
            if (added)
                emptyBlocks = 0;
            continue;
        }
        u32 end = pos;
        while (!EndsLine(text[end]))
            ++end;
        f32 height = mLineHeight;
        if (end > pos) {
            auto layout = std::make_unique<JotTextMarkup>();
            LayOutLine(*layout, scratch, text + pos, end - pos, left, right, y, mLineHeight, colour);
            // Too wide: cut at the last blank or "|" before the end, the rest becoming the next line. A line
            // without either is drawn overflowing the box.
            while (layout->LineCount() > 1) {
                u32 cut = end;
                while (cut > pos + 1 && text[cut - 1] != u' ' && text[cut - 1] != u'|')
                    --cut;
                if (cut <= pos + 1)
                    break;
                end = cut - 1;
                text[end] = kLineFeed;
                layout = std::make_unique<JotTextMarkup>();
                LayOutLine(*layout, scratch, text + pos, end - pos, left, right, y, mLineHeight, colour);
            }
            // Drawn as a text field is, white through the box's colour transform, at the line's opacity.
            const f32 opacity = OpacityAt(y, top, bottom) * boxAlpha;
            const f32 transform[8] = {opacity, colour[0], colour[1], colour[2], 0.0f, 0.0f, 0.0f, 0.0f};
            UITextRecord record;
            record.inUse = 1;
            record.colour = kWhite;
            record.layout = layout.get();
            UITextDrawState state;
            state.colour = transform;
            UIRenderText(&record, device, state);
            record.layout = nullptr;
            if (layout->GetHeight() > 0.0f)
                height = layout->GetHeight();
        }
        const u32 next = end + BreakLength(text + end);
        if (!walkedTop) {
            first = height;
            topNext = next;
            walkedTop = true;
        }
        y += height;
        pos = next;
    }

    if (mText[mRead] == 0) {   // nothing left to show: every block is empty
        EndRoll();
        return nullptr;
    }
    // Never more than the top line's height, so that no line is skipped (a box grown since the last call may
    // hold no line yet: then the text moves up into it at the plain speed).
    f32 speed = RollSpeed(boxBottom - top);
    if (walkedTop && speed > first)
        speed = first;
    sScrollPosition -= speed;
    if (sScrollPosition >= top)
        return nullptr;
    // The topmost line has left the box.
    sScrollPosition += first;
    mRead = topNext;
    if (mText[mRead] == 0)
        EndRoll();
    return nullptr;
}
