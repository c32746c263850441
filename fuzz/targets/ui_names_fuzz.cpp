// Names and values movies write and read at their root, fed to the root dispatcher with the framework's own
// targets behind it: the UI database ("uidb:" names with any type field, variable name and value), flow
// names ("flowGoto"), UI sounds ("audio:") and the analog sticks. The input is split at its first zero byte
// into a name and a value; bit 0 of the first byte chooses a write or a read. The texts cross as a movie's
// do: zero-terminated, of any length.
#include <cstring>
#include <string>

#include "fuzz_target.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/dispatch/flowgototarget.h"
#include "ui/framework/dispatch/uianalog.h"
#include "ui/framework/dispatch/uiaudiotarget.h"
#include "ui/framework/dispatch/uidbtarget.h"
#include "ui/framework/dispatch/uidispatchinstall.h"
#include "ui/framework/dispatch/uiroottarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uisoundregistry.h"

namespace {

UIRootTarget*   gRoot;
FlowGotoTarget* gFlow;

void SetUp()
{
    UIDB::Create();
    UIInstallDispatch();
    gRoot = new UIRootTarget();
    new UIDBTarget();
    new UIAUDIOTarget();
    new UIAnalog();
    gFlow = new FlowGotoTarget();
    UISoundRegistry::Get()->Register("CAK_SELECT", 0x1234, "fuzz");
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool write = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = bytes.find('\0');
    const std::string name = bytes.substr(0, split);
    const std::string value = split == std::string::npos ? std::string() : bytes.substr(split + 1);
    if (write) {
        gRoot->SetVariable(name.c_str(), value.c_str());
        UIRequestFlowChange(value.c_str());
        if (gFlow->request < 0 || gFlow->request > 51)
            fuzz::Fail("a flow request outside the table's codes");
    } else {
        char* answer = gRoot->GetVariable(name.c_str());
        if (answer && std::strlen(answer) >= UIDBTarget::kTextBytes)
            fuzz::Fail("an answer longer than its buffer");
        JotViewer::Free(answer);
    }
    for (u32 i = 0; i < UIDB::RecordCount(); ++i) {
        const UIDB::Record* r = UIDB::RecordAt(i);
        if (r->type == UIDB::kString && r->text) {
            u32 n = 0;
            while (n < UIDB::kTextUnits && r->text[n])
                ++n;
            if (n >= UIDB::kTextUnits)
                fuzz::Fail("a database text lost its terminator");
        }
    }
}

void Seeds(const fuzz::Seeds& out)
{
    auto seed = [&out](const char* label, bool write, const std::string& name, const std::string& value) {
        fuzz::Bytes b{u8(write ? 1 : 0)};
        b.insert(b.end(), name.begin(), name.end());
        b.push_back(0);
        b.insert(b.end(), value.begin(), value.end());
        out.Add(label, b);
    };
    seed("uidb-write-int", true, "uidb:i:MEM_result", "5");
    seed("uidb-write-text", true, "uidb:s:FamilyName", "Andr\xC3\xA9");
    seed("uidb-read-text", false, "uidb:s:Item_Count03P2", "");
    seed("uidb-read-float", false, "uidb:f:CAK_mode", "");
    seed("flow", true, "flowGoto", "PDA_Relationships");
    seed("audio", true, "audio:CAK_SELECT", "1");
    seed("analog", false, "1RightAnalog_Y", "");
    seed("long", false, std::string(70, 'q'), "");
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
