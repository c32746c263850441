// The game's application as the host runs it (see game_host.h).
#include "game_host.h"

#include <cstdio>

#include "flow/maingamestatemachine.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "simulator/action.h"
#include "simulator/people/motives.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "sub_host.h"

namespace {

// The motives a person acts on (the others are states or meters), for its lowest one.
constexpr struct {
    u32         index;
    const char* name;
} kNeeds[] = {
    {Motives::kEnergy, "energy"}, {Motives::kComfort, "comfort"}, {Motives::kHunger, "hunger"},
    {Motives::kHygiene, "hygiene"}, {Motives::kBladder, "bladder"}, {Motives::kRoom, "room"},
    {Motives::kSocial, "social"}, {Motives::kFun, "fun"},
};

// A UTF-16 action name as ASCII for the log ('?' for the rest), at most `size` - 1 characters.
void AsciiName(const RefWString& name, char* out, size_t size)
{
    size_t n = 0;
    for (u32 i = 0; i < name.Length() && n + 1 < size; ++i) {
        const char16_t c = name.CStr()[i];
        out[n++] = c >= 0x20 && c < 0x7F ? char(c) : '?';
    }
    out[n] = '\0';
}

// Only the first: requests queued behind it meet the same end before the power switch is honoured.
void MissingResource(const char* setName, u32 id)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    std::fprintf(stderr, "game: resource %08X of set \"%s\" is not on the disc\n", id, setName);
    std::fflush(stderr);
    SubRequestExit(1);
}

} // namespace

GameHostApplication::GameHostApplication() : HostApplication("game")
{
    EResourceLoader::sMissingResource = &MissingResource;
}

void GameHostApplication::AppendSummary(char* line, size_t size, int& at) const
{
    const MainGameStateMachine* main = GetMainMachine();
    HostAppend(line, size, at, "; main machine state %d", main ? main->CurrentStateId() : -1);
    const s32 lot = gTheGameRegistry.GetCurrentLot();
    if (!gWorldGlobals || !gObjectModule || lot <= 0) {
        HostAppend(line, size, at, "; no lot");
        return;
    }
    HostAppend(line, size, at, "; lot %d; day %d %02d:%02d", lot, gWorldGlobals->GetDaysElapsed(),
               gWorldGlobals->GetGlobal(kGlobalHour), gWorldGlobals->GetGlobal(kGlobalMinute));
    for (s32 i = 0; i < gObjectModule->PersonCount(); ++i) {
        Person* person = dynamic_cast<Person*>(gObjectModule->GetPerson(i));
        if (!person)
            continue;
        char action[48] = "none";
        if (Action* running = person->GetCurrentAction())
            AsciiName(running->GetName(), action, sizeof action);
        const auto* lowest = &kNeeds[0];
        for (const auto& need : kNeeds)
            if (person->GetMotive(need.index) < person->GetMotive(lowest->index))
                lowest = &need;
        HostAppend(line, size, at, "; person %d action \"%s\" lowest %s %.1f", person->GetObjectId(), action,
                   lowest->name, double(person->GetMotive(lowest->index)));
    }
}
