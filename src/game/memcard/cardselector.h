// The card selector as the game states see it: the screen through which every save, every load and the card
// check before a new game go (ui/memcard/m2mtarget.h).
//
// The states that open it (the main menu, create-a-character, the in-game state) sit below the selector's
// library, so they make it through the maker the program installs (`SetCardSelectorMaker`) and hold it by
// this base; they set "MEM_source" first and delete it once it has handed back. Without a maker nothing is
// made. Application thread only.
#pragma once

#include <memory>

class CardSelectorScreen {
public:
    CardSelectorScreen() = default;
    virtual ~CardSelectorScreen() = default;
    CardSelectorScreen(const CardSelectorScreen&) = delete;
    CardSelectorScreen& operator=(const CardSelectorScreen&) = delete;
};

using CardSelectorMaker = std::unique_ptr<CardSelectorScreen> (*)();
void SetCardSelectorMaker(CardSelectorMaker maker);   // null: none
std::unique_ptr<CardSelectorScreen> MakeCardSelector();   // null without a maker
