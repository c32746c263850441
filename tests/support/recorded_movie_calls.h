// A UI host whose movie-function calls are written down instead of played: while a `RecordedMovieCalls`
// lives, the host exists with a movie loaded and every call reaches `RecordedMovieCalls::Calls()` as
// "name arg arg" (cleared as it is made and as it goes); the player's entries it replaced come back with it.
#pragma once

#include <string>
#include <vector>

#include "ui/framework/host/jotviewer.h"

class RecordedMovieCalls {
public:
    RecordedMovieCalls()
    {
        mSaved = JotViewer::GetPlayerEntries();
        JotPlayerEntries entries = {};
        entries.callFunction = [](const char* name, char*, const char*, u32 count, const char* const* args) {
            std::string call = name;
            for (u32 i = 0; i < count; ++i)
                call += std::string(" ") + args[i];
            Calls().push_back(call);
        };
        JotViewer::SetPlayerEntries(entries);
        mHost = JotViewer::Create();
        mHost->movieLoaded = 1;
        Calls().clear();
    }
    ~RecordedMovieCalls()
    {
        mHost->movieLoaded = 0;
        JotViewer::Destroy();
        JotViewer::SetPlayerEntries(mSaved);
        Calls().clear();
    }
    RecordedMovieCalls(const RecordedMovieCalls&) = delete;
    RecordedMovieCalls& operator=(const RecordedMovieCalls&) = delete;

    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    JotViewer* Host() const { return mHost; }

private:
    JotPlayerEntries mSaved{};
    JotViewer*       mHost = nullptr;
};
