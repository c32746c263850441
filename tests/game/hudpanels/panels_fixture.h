// The panels' tests' world: the HUD's (the real UI host with its movie calls recorded, the screen manager,
// the UI root and database, the sounds), a person whose motives a test sets, and helpers that load a panel as
// its movie would and pick out the commands it sent.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "../hud/hud_fixture.h"
#include "simulator/people/person.h"

namespace panels_fixture {

using Strings = std::vector<std::string>;

// Over a base fixture that gives the main heap (the neighbourhood's world, for a panel that reads records).
template <class Base>
class PanelWorldOn : public hud_fixture::HudWorldOn<Base> {
protected:
    void TearDown() override
    {
        gTheGameRegistry.SetPlayerSelection(0, nullptr);
        gTheGameRegistry.SetPlayerSelection(1, nullptr);
        MODTarget::ResetSharedMoney();
        hud_fixture::HudWorldOn<Base>::TearDown();
    }
    H2DTarget& Host() { return *this->mHud->GetHost(); }
    // Asks the target for its "<digit><PREFIX>_exists", as its movie does once loaded.
    static void Load(UITarget& target, const char* existsName) { JotViewer::Free(target.GetVariable(existsName)); }
    static std::string Ask(UITarget& target, const char* name)
    {
        char* answer = target.GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    static std::string Text(UITarget& target, const char* name)
    {
        char16_t* answer = target.GetLocalizable(name);
        std::string text;
        for (const char16_t* c = answer; c && *c; ++c)
            text += char(*c);
        JotViewer::Free(answer);
        return text;
    }
    static std::string Narrow(const char16_t* text)
    {
        std::string out;
        for (; text && *text; ++text)
            out += char(*text);
        return out;
    }
    // The movie calls that hold every piece, in order.
    Strings CallsWith(std::initializer_list<const char*> pieces)
    {
        Strings found;
        for (const std::string& call : MovieCallsNow())
            if (std::all_of(pieces.begin(), pieces.end(),
                            [&](const char* piece) { return call.find(piece) != std::string::npos; }))
                found.push_back(call);
        return found;
    }
    const Strings& MovieCallsNow() { return hud_fixture::MovieCalls(); }
    std::vector<u32> TakeSounds()
    {
        std::vector<u32> played = this->mSounds->device.Played();
        this->mSounds->device.calls.clear();
        return played;
    }
    void Select(s32 player, Person* person) { gTheGameRegistry.SetPlayerSelection(player, person); }
    static void SetMotive(Person& person, u32 index, f32 value) { person.GetMotives().motives[index] = value; }
    static void SetAllRows(Person& person, f32 value)
    {
        for (u32 index : MOTTarget::kRowMotives)
            SetMotive(person, index, value);
    }
};

using PanelWorld = PanelWorldOn<heaptest::WithMainHeap>;

} // namespace panels_fixture
