// The panels' least forms (see hudpanels.h).
#include "hud/hudpanels.h"

// Keeps a text log of the HUD panels: construction and destruction go to one trace shared by every
// panel, built on first use, while each panel's own operations go to its `calls` list.
std::vector<std::string>& HUDPanelTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

HUDRecordedPanel::HUDRecordedPanel(const char* kind, s32 player) : mKind(kind), mPlayer(player)
{
    HUDPanelTrace().push_back("new " + mKind + " " + std::to_string(player));
}

HUDRecordedPanel::~HUDRecordedPanel()
{
    HUDPanelTrace().push_back("delete " + mKind + " " + std::to_string(mPlayer));
}

void HUDRecordedPanel::Record(const char* operation)
{
    calls.emplace_back(operation);
}

void HUDRecordedPanel::Record(const char* operation, s32 value)
{
    calls.push_back(std::string(operation) + " " + std::to_string(value));
}

void HUDRecordedPanel::Record(const char* operation, s32 first, s32 second)
{
    // Record("SetSlot", 3, 1) appends "SetSlot 3 1".
    calls.push_back(std::string(operation) + " " + std::to_string(first) + " " + std::to_string(second));
}
