// The message box (see ui/framework/dialogs/mditarget.h).
#include "ui/framework/dialogs/mditarget.h"

#include <algorithm>
#include <cstring>

#include "registry/gameregistry.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"
#include "threads/e_frameclock.h"
#include "ui/base/hudlink.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/text/jottextmarkup.h"

namespace {

using UIDialogAnswers::StripDigit;

// Queues messages and shows the front one in a movie box that fades in and out. QueueMessage only
// stores a message; Update drives the rest, calling ShowHead to lay out the front message and work
// out its time, counting that time down and dropping the message when it runs out. The active flag
// says a message should be on screen and the visible flag that the box is, and Update starts a
// fade when they differ. The movie reports the end of a fade through SetVariable, which lets the
// next one start, and reads texts and sizes through the two getters.
constexpr const char* kMessageGroup = "0MDITarget";
constexpr u32 kPlayer = 0;
constexpr u32 kMessageAnswerBytes = 32;
constexpr s32 kMargin = 24;
constexpr s32 kTextWidth = 428;
constexpr s32 kBodyHeight = 94;
constexpr s32 kTitleHeight = 22;
constexpr s32 kIconGap = 16;
constexpr s32 kDefaultIcon = 32;
constexpr f32 kMessageTextSize = 12.0f;

char* Answer(const char* text) { return UIDialogAnswers::Text(text, kMessageAnswerBytes); }

void Drop(EResource*& resource)
{
    if (resource) {
        resource->Release();
        resource = nullptr;
    }
}

bool IconSizeUsable(s32 size) { return size >= 8 && size <= 256; }

} // namespace

// Each message owns one reference to each picture it holds, so taking it off the queue in any way
// gives them back.
MDITarget::Message::~Message()
{
    Drop(icon);
    Drop(background);
}

// The names and placeholder pictures are registered before the screen load is asked for, so they
// are in place when the movie starts to read them.
MDITarget::MDITarget() : UITarget(kName)
{
    for (const char* name : {"0MDI_exists", "0MDI_swf_boxWidth", "0MDI_swf_boxHeight", "0MDI_swf_boxHeight2"})
        RegisterGet(name);
    for (const char* name : {"0MDI_show_callback", "0MDI_hide_callback"})
        RegisterSet(name);
    for (const char* name : {"0MDI_title", "0MDI_body"})
        RegisterLocalizable(name);
    BindIcon("0MDI_icon_shdr", nullptr, kPlaceholderIcon);
    BindIcon("0MDI_icon_bg_shdr", nullptr, kPlaceholderIcon);
    RegisterUpdate(kUpdatePriority);
    mBoxHeight = kFirstBoxHeight;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, kPlayer);
}

MDITarget::~MDITarget()
{
    mQueue.clear();
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    UnregisterAll();
}

void MDITarget::BindIcon(const char* name, EResource* icon, u32 id)
{
    if (!registered || !shaderRegistry)
        return;
    if (icon)
        shaderRegistry->RegisterResource(name, icon, kMessageGroup, 0);
    else
        shaderRegistry->RegisterById(name, id, kMessageGroup, 0);
}

// ---- The queue --------------------------------------------------------------------------------------------

void MDITarget::QueueMessage(const DialogSnapshot& data)
{
    // Held by pointer, so a message is never copied and its picture references are released once
    // only.
    auto message = std::make_unique<Message>();
    message->body = data.bodyText.c_str();
    message->title = data.titleText.c_str();
    // The references the box holds change counts only: the pictures themselves are not changed.
    message->icon = const_cast<EResource*>(data.icon);
    message->iconId = data.iconId;
    // A picture given directly needs its own reference, as the destructor releases it; one fetched
    // by id is released there in the same way. If the fetch gives null, the id is kept and
    // ShowHead binds by id instead.
    if (message->icon)
        message->icon->AddRef();
    else if (message->iconId)
        message->icon = gShaderSet.Get(message->iconId);
    if (data.backgroundId)
        message->background = gShaderSet.Get(data.backgroundId);
    message->iconWidth = data.iconWidth;
    message->iconHeight = data.iconHeight;
    // Until ShowHead runs, time holds a factor and not milliseconds: 1 for an automatic close time
    // of -1, otherwise 2. The record's actual close time is not used.
    message->time = data.autoCloseMs != -1 ? 2 : 1;
    const bool wasEmpty = mQueue.empty();
    mQueue.push_back(std::move(message));
    mCount = wasEmpty ? 1 : s32(mQueue.size());
}

void MDITarget::Close()
{
    // The box does not vanish here. The next Update finds the queue empty and clears the active
    // flag, and a later one starts the fade-out.
    mQueue.clear();
    mCount = 0;
}

// ---- Showing ----------------------------------------------------------------------------------------------

void MDITarget::ShowHead()
{
    Message& m = *mQueue.front();
    BindIcon("0MDI_icon_shdr", m.icon, m.iconId ? m.iconId : kPlaceholderIcon);
    BindIcon("0MDI_icon_bg_shdr", m.background, kPlaceholderIcon);

    // One side outside 8 to 256 rejects both, so a 64 by 300 icon is laid out as 32 by 32.
    const bool usable = IconSizeUsable(m.iconWidth) && IconSizeUsable(m.iconHeight);
    const s32 iconW = usable ? m.iconWidth : kDefaultIcon;
    const s32 iconH = usable ? m.iconHeight : kDefaultIcon;
    mTitleBox = {kMargin, kMargin, 0, 0};
    mBodyBox = {kMargin, kMargin, kTextWidth, kBodyHeight};
    if (!m.title.IsEmpty()) {
        mTitleBox.width = kTextWidth;
        mTitleBox.height = kTitleHeight;
        mBodyBox.y += kTitleHeight;
        mBodyBox.height -= kTitleHeight;
    }
    // The icon takes its room from the left of both texts. With a title and a 32-wide icon the
    // shift is 48: the title goes to x 72 with width 380, and the body to 72, 46 with size 380 by
    // 72.
    if (m.icon || m.iconId) {
        const s32 shift = iconW + kIconGap;
        mTitleBox.x += shift;
        mBodyBox.x += shift;
        // An empty title keeps its empty box rather than a negative width.
        mTitleBox.width = std::max(0, mTitleBox.width - shift);
        mBodyBox.width -= shift;
    }

    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // Measured only after the title and icon have narrowed the body box, since the wrapped height
    // depends on the final width.
    JotTextMarkup layout;
    layout.Parse(0.0f, 0.0f, f32(mBodyBox.width), f32(mBodyBox.height), kWhite, 0, m.body.CStr(), kMessageTextSize);
    const f32 h = layout.GetHeight();
    const f32 w = layout.GetWidth();

    // Turns the factor into milliseconds from the measured text area, with a floor of 4000 before
    // the factor. A body 200 wide and 30 high gives 6000, so factor 2 stays 12000 ms; larger
    // results are cut to 16000. This must run once per message, because a second call would take
    // the milliseconds for factor 2.
    const s32 kind = std::min(m.time, 2);
    m.time = kind * std::max(4000, s32(h * w));
    if (gTheGameRegistry.shortMessages)
        m.time = kShortMs;
    m.time = std::min(m.time, kLongestMs);

    mIconBox = {iconW / 2 + kMargin, iconH / 2 + kTitleHeight, iconW, iconH};
    mBuilder.BeginReflow();
    for (const char* id : {"MDI_icon_shdr", "MDI_icon_bg_shdr"}) {
        mBuilder.AddId(id, kPlayer);
        mBuilder.SetX(mIconBox.x);
        mBuilder.SetY(mIconBox.y);
        mBuilder.SetWidth(mIconBox.width);
        mBuilder.SetHeight(mIconBox.height);
    }
    const std::pair<const char*, const Box*> texts[] = {{"MDI_title", &mTitleBox}, {"MDI_body", &mBodyBox}};
    for (const auto& [id, box] : texts) {
        mBuilder.AddId(id, kPlayer);
        mBuilder.SetX(box->x);
        mBuilder.SetY(box->y);
        mBuilder.SetWidth(box->width);
    }
    mBuilder.AddId("MDI_swf", kPlayer);
    mBuilder.SetMovieAnimation("a0");
    mBuilder.EndReflow();

    const f32 titleHeight = f32(mTitleBox.height);
    // The taller of text and icon sets the height, and an odd value is rounded up to even. A body
    // of 41 with a title of 22 gives 63 - 24 = 39, then 40, so the box is 106 high.
    s32 extra = s32(std::max(h + titleHeight, f32(iconH)) - f32(kMargin));
    extra += extra & 1;
    mBoxHeight = extra + 66;
}

// ---- The movie's names ------------------------------------------------------------------------------------

void MDITarget::SetVariable(const char* name, const char*)
{
    if (!name)
        return;
    const char* n = StripDigit(name);
    if (std::strcmp(n, "MDI_show_callback") == 0) {
        mTweenRunning = 0;
    } else if (std::strcmp(n, "MDI_hide_callback") == 0) {
        // Visible is cleared only once the fade-out has ended, so Update cannot start a fade-in
        // halfway through it.
        mTweenRunning = 0;
        JotCommandBuilder oneShot;
        oneShot.ReflowVisible("MDI", 0, kPlayer);
        mVisible = 0;
    }
}

char* MDITarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = StripDigit(name);
    if (std::strcmp(n, "MDI_exists") == 0) {
        // The movie's first read of this name shows that it is running; Update starts no fade
        // before that.
        mMovieReady = 1;
        return Answer("loaded");
    }
    if (std::strcmp(n, "MDI_swf_boxWidth") == 0)
        return UIDialogAnswers::Number(kBoxWidth);
    if (std::strcmp(n, "MDI_swf_boxHeight") == 0)
        return UIDialogAnswers::Number(mBoxHeight);
    if (std::strcmp(n, "MDI_swf_boxHeight2") == 0)
        return Answer("0");
    ELog("MDITarget::GetVariable - <%s> not found\n", name);
    return nullptr;
}

char16_t* MDITarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = StripDigit(name);
    const Message* head = mQueue.empty() ? nullptr : mQueue.front().get();
    const RefWString* text = nullptr;
    if (std::strcmp(n, "MDI_body") == 0)
        text = head ? &head->body : nullptr;
    else if (std::strcmp(n, "MDI_title") == 0)
        text = head ? &head->title : nullptr;
    else
        return nullptr;
    return UIDialogAnswers::Localizable(text);
}

// ---- The frame --------------------------------------------------------------------------------------------

void MDITarget::Update()
{
    // Runs ahead of the queue and dialog tests below, so a fade can still start while the generic
    // dialog is up. A message made active further down fades in at the next update at the
    // earliest.
    if (mMovieReady && !mTweenRunning) {
        if (mActive && !mVisible) {
            JotCommandBuilder oneShot;
            oneShot.ReflowVisible("MDI", 1, kPlayer);
            mBuilder.BeginTween("MDI", kFadeMs, 0, "MDI_show_callback", kPlayer);
            mBuilder.SetAlpha(255);
            mBuilder.EndTween();
            mVisible = 1;
            mTweenRunning = 1;
        } else if (!mActive && mVisible) {
            mBuilder.BeginTween("MDI", kFadeMs, 0, "MDI_hide_callback", kPlayer);
            mBuilder.SetAlpha(0);
            mBuilder.EndTween();
            mTweenRunning = 1;
        }
    }
    if (mQueue.empty()) {
        mActive = 0;
        return;
    }
    // Returning here both freezes the shown message's time and keeps a waiting one from being laid
    // out.
    if (UIDialogScreen* dialogs = UIDialogScreen::Get(); dialogs && dialogs->IsDialogUp() == 1)
        return;
    if (!mActive) {
        ShowHead();
        mActive = 1;
        return;
    }
    mQueue.front()->time -= s32(EFrameClock::sFrameTime * 1000.0f);
    if (mQueue.front()->time < 0) {
        // A following message is laid out in the box already on screen, with no fade between them;
        // only an emptied queue clears the active flag and leads to the fade-out.
        mQueue.pop_front();
        if (!mQueue.empty())
            ShowHead();
        else
            mActive = 0;
    }
}
