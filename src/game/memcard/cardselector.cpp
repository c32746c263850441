// The card selector's maker (see memcard/cardselector.h).
#include "memcard/cardselector.h"

namespace {

CardSelectorMaker sMaker = nullptr;

} // namespace

void SetCardSelectorMaker(CardSelectorMaker maker) { sMaker = maker; }

std::unique_ptr<CardSelectorScreen> MakeCardSelector() { return sMaker ? sMaker() : nullptr; }
