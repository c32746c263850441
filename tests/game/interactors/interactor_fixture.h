// The cursor tool tests' tool: the base with every pure operation recorded, and each command call kept in
// order as a line of text ("press 7 0.5", "release 8", "analog 7 -0.65", "activity").
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "interactors/interactor.h"

namespace interactor_fixture {

class RecordingTool : public Interactor {
public:
    void AttachVisuals() override { log.push_back("attach"); }
    void DetachVisuals() override { log.push_back("detach"); }
    void Enter(const InteractorEnterParams& params) override
    {
        player = u32(params.player);
        log.push_back("enter");
    }
    void Exit() override { log.push_back("exit"); }
    void Update(f32 dt) override { log.push_back("update " + Number(dt)); }
    void QueueVisuals(CursorVisuals*) override { log.push_back("queue visuals"); }
    void DrawVisuals(CursorVisuals*) override { log.push_back("draw visuals"); }
    void OnCommandPressed(s32 command, f32 value) override
    {
        log.push_back("press " + std::to_string(command) + " " + Number(value));
    }
    void OnCommandReleased(s32 command) override
    {
        Interactor::OnCommandReleased(command);
        log.push_back("release " + std::to_string(command));
    }
    void OnAnalog(s32 command, f32 value) override
    {
        Interactor::OnAnalog(command, value);
        log.push_back("analog " + std::to_string(command) + " " + Number(value));
    }
    void OnInputActivity() override
    {
        Interactor::OnInputActivity();
        log.push_back("activity");
    }

    static std::string Number(f32 value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", double(value));
        return text;
    }

    std::vector<std::string> log;
};

// A tool with the base's command operations, for the cases about the base itself.
class PlainTool : public Interactor {
public:
    void AttachVisuals() override {}
    void DetachVisuals() override {}
    void Enter(const InteractorEnterParams&) override {}
    void Exit() override {}
    void Update(f32) override {}
    void QueueVisuals(CursorVisuals*) override {}
    void DrawVisuals(CursorVisuals*) override {}
};

}  // namespace interactor_fixture
