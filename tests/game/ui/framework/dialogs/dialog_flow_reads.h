// What the dialog screens' flow tests read back through the harness: a variable's answer as the root
// dispatcher gives it to the movie ("<null>" for none), and the "cmdProc" texts of one verb sent since the
// last take of the calls.
#pragma once

#include <string>
#include <vector>

#include "ui_flow_harness.h"

namespace dialogflow {

inline std::string Read(uiflow::Harness& flow, const char* name)
{
    char* answer = flow.Root()->GetVariable(name);
    std::string text = answer ? answer : "<null>";
    JotViewer::Free(answer);
    return text;
}

inline std::vector<std::string> Commands(uiflow::Harness& flow, const std::string& verb)
{
    std::vector<std::string> texts;
    for (const uiflow::Call& call : flow.TakeCalls())
        if (call.function == "cmdProc" && call.args.size() > 1 && call.args[0] == verb)
            texts.push_back(call.args[1]);
    return texts;
}

} // namespace dialogflow
