// The analog sticks for movies (see ui/framework/dispatch/uianalog.h).
#include "ui/framework/dispatch/uianalog.h"

#include <cstdio>
#include <cstring>

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "ui/framework/host/jotviewer.h"

namespace {

// Answers movies' reads of the analog sticks by splitting a name into a player digit and an axis
// name. The constructor registers the full names listed here, and GetVariable looks up the part
// after the digit in the axis table, then formats the controller's value as text.
constexpr const char* kAnalogNames[] = {"UIAnalog_exists", "0LeftAnalog_X",  "0LeftAnalog_Y",
                                        "0RightAnalog_X",  "0RightAnalog_Y", "1LeftAnalog_X",
                                        "1LeftAnalog_Y",   "1RightAnalog_X", "1RightAnalog_Y"};

struct AnalogAxis {
    const char* name;
    int         stick;
    int         axis;
};
// Stick 0 is the left one and 1 the right; axis 0 is X and 1 is Y.
constexpr AnalogAxis kAnalogAxes[] = {
    {"LeftAnalog_X", 0, 0}, {"LeftAnalog_Y", 0, 1}, {"RightAnalog_X", 1, 0}, {"RightAnalog_Y", 1, 1}};

} // namespace

UIAnalog::UIAnalog() : UITarget("UIAnalog")
{
    for (const char* n : kAnalogNames)
        RegisterGet(n);
}

UIAnalog::~UIAnalog() { UnregisterAll(); }

char* UIAnalog::GetVariable(const char* name)
{
    char* text = static_cast<char*>(JotViewer::Alloc(kAnswerBytes));
    if (!text)
        return nullptr;
    text[0] = '\0';
    if (!name)
        return text;
    if (std::strcmp(name, "UIAnalog_exists") == 0) {
        std::snprintf(text, kAnswerBytes, "loaded");
        return text;
    }
    // "1RightAnalog_Y" gives player 1 and the axis name "RightAnalog_Y", hence stick 1, axis 1.
    const s32 player = name[0] == '1' ? 1 : 0;
    const char* axisName = name[0] == '0' || name[0] == '1' ? name + 1 : name;
    for (const AnalogAxis& a : kAnalogAxes) {
        if (std::strcmp(axisName, a.name) != 0)
            continue;
        const JotViewer* host = JotViewer::Get();
        // Without a host there is no button filter to ask, so the read falls back to kNoFocus.
        const u32 filter = host ? host->GetTopButtonFilter(u32(player)) : kNoFocus;
        const EController* controller = EControllerManager::GetController(EPlayerPorts::GetPort(player));
        const f32 value = controller ? controller->GetStick(a.stick, a.axis, filter) : 0.0f;
        std::snprintf(text, kAnswerBytes, "%f", double(value));
        break;
    }
    // A name that matches no axis leaves the text empty, which differs from the "0.000000" of a
    // missing controller.
    return text;
}
