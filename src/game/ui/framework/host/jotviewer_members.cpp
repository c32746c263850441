// Root members the player leaves to the host: the root movie's ready signal, the movie's own input switches,
// the platform variables and the listeners (see ui/framework/host/jotviewer.h).
#include <cstdio>
#include <cstring>

#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"

namespace {

// The root movie says it is ready by assigning its own name followed by "_ready" or one of these.
constexpr const char* kFixedReadyNames[] = {"root_ready", "q7x_root_ready", "Q7X_root_ready"};

struct MemberLanguage {
    s32         code;
    const char* text;
};
// The game's language codes (the start settings' codes), never the movie's own numbering.
constexpr MemberLanguage kMemberLanguages[] = {{1, "en"}, {2, "fr"}, {3, "de"}, {4, "it"},
                                               {5, "es"}, {6, "nl"}, {14, "ja"}};

char* AllocText(const char* text)
{
    const u32 bytes = u32(std::strlen(text)) + 1;
    char* answer = static_cast<char*>(JotViewer::Alloc(bytes));
    if (answer)
        std::memcpy(answer, text, bytes);
    return answer;
}

} // namespace

const char* JotViewer::LanguageText(s32 languageCode)
{
    for (const MemberLanguage& l : kMemberLanguages)
        if (l.code == languageCode)
            return l.text;
    return "en";
}

bool JotViewer::IsReadyName(const char* name) const
{
    const size_t pending = std::strlen(mPendingRoot);
    if (std::strncmp(name, mPendingRoot, pending) == 0 && std::strcmp(name + pending, "_ready") == 0)
        return true;
    for (const char* ready : kFixedReadyNames)
        if (std::strcmp(ready, name) == 0)
            return true;
    return false;
}

void JotViewer::FlushInput()
{
    if (GetPlayerEntries().flushInput)
        GetPlayerEntries().flushInput();
}

void JotViewer::OnSetMember(const char* name, const char* value)
{
    if (!name)
        return;
    if (mPendingRoot) {
        // Nothing but the ready signal counts while the root movie is awaited.
        if (IsReadyName(name)) {
            mRootReady = 1;
            mPendingRoot = nullptr;
            SetInputEnabled(1);
            FlushInput();
        }
        return;
    }
    if (name[0] == '_') {
        if (std::strcmp(name, "_debug") == 0)
            return;
        if (std::strcmp(name, "_r") == 0) {
            SetInputEnabled(1);
            FlushInput();
            return;
        }
        if (std::strcmp(name, "_f") == 0) {
            FlushInput();
            return;
        }
    }
    mListeners.Set(name, value);
}

char* JotViewer::AnswerMember(const char* name)
{
    if (!name)
        return AllocText("");
    if (name[0] == '_') {
        const UIShell& shell = UIShellCalls();
        const struct {
            const char* name;
            const char* answer;
        } fixed[] = {
            {"_platform", "GC"},
            {"_build", "release"},
            {"_sku", "us"},
            {"_lang", LanguageText(shell.languageCode ? shell.languageCode() : 1)},
            {"_enable_debug", "0"},
        };
        for (const auto& f : fixed)
            if (std::strcmp(name, f.name) == 0)
                return AllocText(f.answer);
    }
    if (char* answer = mListeners.Get(name))
        return answer;
    return AllocText(name);   // a name nobody answers reads back as itself
}
