// A person whose action queue a test writes: `Queue` appends an action run by the person (its unique id given,
// its name "Action <id>"); `CancelAction` records the id and, as a person does with a waiting action, takes it
// off the queue at once and tells the HUD's link (queue 0) before the action goes; a test may instead mark it
// cancel-requested (flag 0x100), as a running action is. The queue reads are the person's.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "simulator/action.h"
#include "simulator/people/person.h"
#include "ui/base/hudlink.h"

class QueuePerson : public Person {
public:
    Action& Queue(u32 uniqueId)
    {
        auto action = std::make_unique<Action>();
        action->uniqueId = uniqueId;
        action->actor = this;
        const std::string name = "Action " + std::to_string(uniqueId);
        action->SetName(std::u16string(name.begin(), name.end()).c_str());
        actions.push_back(std::move(action));
        return *actions.back();
    }
    s32 CountActions(bool) override { return s32(actions.size()); }
    Action* GetQueuedAction(s32 index, bool) override
    {
        return index >= 0 && index < s32(actions.size()) ? actions[size_t(index)].get() : nullptr;
    }
    bool CancelAction(u32 uniqueId) override
    {
        cancelled.push_back(uniqueId);
        for (auto it = actions.begin(); it != actions.end(); ++it) {
            if ((*it)->uniqueId != uniqueId)
                continue;
            if (gHUDLink)
                gHUDLink->RemoveQueuedAction(0, it->get());
            actions.erase(it);
            return true;
        }
        return false;
    }

    std::vector<std::unique_ptr<Action>> actions;
    std::vector<u32> cancelled;
};
