// Stand-in for the front end's player-name screen and the UI's text variables as the player-name state uses
// them: the screen is made when the state starts and deleted when it ends, is prepared before
// create-a-character opens over it, and is told whether create-a-character came back without saving; the
// text variables hold the players' names the screen edits.
//
// The real screen and the UI database come with the front-end screens and the UI framework. Until then the
// screen keeps what it was told and the variables keep their texts. Application thread only.
#pragma once

#include <map>
#include <string>

#include "base/e_types.h"
#include "foundation/refstring.h"

class PlayerNameTarget {
public:
    PlayerNameTarget() { ++sLive; }
    ~PlayerNameTarget() { --sLive; }
    PlayerNameTarget(const PlayerNameTarget&) = delete;
    PlayerNameTarget& operator=(const PlayerNameTarget&) = delete;

    void Prepare() { ++preparations; }
    // Create-a-character came back: `unsaved` when it was left without saving characters.
    void CakReturned(bool unsaved)
    {
        ++returns;
        lastReturnUnsaved = unsaved;
    }

    // Stand-in only.
    u32  preparations = 0;
    u32  returns = 0;
    bool lastReturnUnsaved = false;
    static inline s32 sLive = 0;
};

// The UI's text variables (the name fields of the front-end screens).
namespace UITextVariables {
inline std::map<std::string, RefWString>& Store()
{
    static std::map<std::string, RefWString> store;
    return store;
}
inline void Set(const char* name, const RefWString& text) { Store()[name] = text; }
inline const RefWString* Find(const char* name)
{
    auto it = Store().find(name);
    return it == Store().end() ? nullptr : &it->second;
}
} // namespace UITextVariables
