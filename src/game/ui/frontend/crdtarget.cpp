// The credits screen in its least form (see ui/frontend/crdtarget.h).
#include "ui/frontend/crdtarget.h"

#include <cstdio>
#include <cstring>

#include "ui/framework/host/jotviewer.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/frontend/mmutarget.h"
#include "ui/frontend/uinames.h"

CRDTarget::CRDTarget() : UITarget(kName)
{
    for (const char* name : {"0CRD_exists", "0CRD_credits_done", "0CRD_flipbook_mode"})
        RegisterGet(name);
    for (const char* name : {"0CRD_show_callback", "0CRD_hide_callback", "0CRD_start_credits", "0CRD_end_credits",
                             "0CRD_X_BUTTON"})
        RegisterSet(name);
}

CRDTarget::~CRDTarget()
{
    if (mScreenOpen)
        if (UIScreenManager* screens = UIScreenManager::Get())
            screens->UnloadScreen(kScreen);
    UnregisterAll();
}

void CRDTarget::Start()
{
    mActive = true;
    if (mScreenOpen || mTweenRunning)
        return;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
    mBuilder.BeginReflow();
    mBuilder.AddId("CRD", 0);
    mBuilder.SetAlpha(0);
    mBuilder.AddId("CRD_background", 0);
    mBuilder.SetColorAlpha(kBackgroundAlpha);   // black
    mBuilder.EndReflow();
    mBuilder.BeginTween("CRD", kFade, 0, "CRD_show_callback", 0);
    mBuilder.SetAlpha(255);
    mBuilder.EndTween();
    mScreenOpen = true;
    mTweenRunning = true;
}

void CRDTarget::FadeOut()
{
    if (!mScreenOpen || mTweenRunning)
        return;
    mBuilder.BeginTween("CRD", kFade, 0, "CRD_hide_callback", 0);
    mBuilder.SetAlpha(0);
    mBuilder.EndTween();
    mTweenRunning = true;
}

void CRDTarget::SetVariable(const char* name, const char* value)
{
    (void)value;
    if (!name)
        return;
    const char* n = uinames::SkipPlayerDigit(name);
    if (std::strcmp(n, "CRD_show_callback") == 0) {
        mTweenRunning = false;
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
    const char* answer = "";
    if (std::strcmp(n, "CRD_exists") == 0) {
        mLoaded = true;
        answer = "loaded";
    } else if (std::strcmp(n, "CRD_credits_done") == 0) {
        answer = "0";   // the roll is not drawn yet, so it never ends by itself
    } else if (std::strcmp(n, "CRD_flipbook_mode") == 0) {
        answer = "0";
    }
    return uinames::AnswerText(answer);
}

char16_t* CRDTarget::GetLocalizable(const char* name)
{
    (void)name;
    return uinames::AnswerWide(u"");
}
