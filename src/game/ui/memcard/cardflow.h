// The two card flows (loading a game, saving a game) as the card selector sees them: an object it makes on
// the chosen slot, asks for its status once a frame and deletes when the status says the flow has ended.
//
// The selector makes the real flows (`LoadGameTarget`, `SaveGameTarget`); a test of the selector's own routing
// may install a maker in their place (`SetCardFlowMaker`), whose flows answer the statuses it scripts.
// Application thread only.
#pragma once

#include <functional>
#include <memory>

#include "base/e_types.h"

class CardFlow {
public:
    enum Status : s32 {
        kRunning = 0,
        kDone = 1,
        kEndedWithoutResult = 2,
        kGoOnWithoutLoading = 3,
        kGoOnWithoutSaving = 4,
        kNoCardAtStart = 5,
        kCancelled = 6,
        kNoSpace = 7,
        kCardLostTwice = 8,
    };

    CardFlow() = default;
    virtual ~CardFlow() = default;
    CardFlow(const CardFlow&) = delete;
    CardFlow& operator=(const CardFlow&) = delete;

    virtual s32 GetStatus() = 0;
};

enum class CardFlowKind : s32 { kLoad = 0, kSave = 1 };

class M2MTarget;

// Makes the flow of the kind on the slot with the flags, for the selector that runs it (null: none made).
// Without a maker the selector makes the real flows.
using CardFlowMaker = std::function<std::unique_ptr<CardFlow>(CardFlowKind kind, s32 slot, u32 flags,
                                                              M2MTarget& selector)>;

void                 SetCardFlowMaker(CardFlowMaker maker);   // an empty maker removes it
const CardFlowMaker& GetCardFlowMaker();
