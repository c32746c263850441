// A stand-in, in its least form, for the screen the build tools report to until that screen comes: the
// build panel's listener of the build tools (`BuildPanelListener`). It keeps what it was told and answers by
// the rule the tools rely on; it draws nothing. Application thread only.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"
#include "interactors/interactorutil.h"

// The build panel's listener of the floor painter, wall manipulator and wall painter (the `listener` of their
// enter record with the panel as `user`). A selection (kind 5) and a commit (kind 0) are priced: erasing with
// a non-empty list costs the sum of price x count over it, anything else the amount times the unit price of
// the selected pattern; a commit takes that price from the family's funds. Leaving (kind 3) and finishing
// (kind 4) ask for a switch of the player's tool. Least form: the funds are its own word, the switches are
// counted, and each pattern's price comes from `prices`.
class BuildPanelListener {
public:
    static void Receive(void* user, const void* event)
    {
        auto* panel = static_cast<BuildPanelListener*>(user);
        const auto* build = dynamic_cast<const BuildToolEvent*>(static_cast<const InteractorEvent*>(event));
        if (!panel || !build)
            return;
        panel->kinds.push_back(build->kind);
        switch (build->kind) {
        case InteractorEvent::kSelection: panel->shownPrice = panel->Price(*build); break;
        case InteractorEvent::kCommit: panel->funds -= panel->Price(*build); break;
        case InteractorEvent::kLeave:
        case InteractorEvent::kFinish: ++panel->toolSwitches; break;
        default: break;
        }
    }

    s32 Price(const BuildToolEvent& event) const
    {
        if (erasing && !event.counts.empty()) {
            s32 sum = 0;
            for (const InteractorUtil::CountedId& c : event.counts)
                sum += PatternPrice(c.id) * c.count;
            return sum;
        }
        return event.amount * PatternPrice(selectedPattern);
    }
    s32 PatternPrice(u32 id) const
    {
        const auto it = prices.find(id);
        return it != prices.end() ? it->second : 0;
    }

    bool erasing = false;
    u32  selectedPattern = 0;
    std::map<u32, s32> prices;
    s32  funds = 0;
    s32  shownPrice = 0;
    u32  toolSwitches = 0;
    std::vector<s32> kinds;   // every event's kind, in order
};
