// Pad logs: the controller statuses a run recorded, as --replay-input reads them.
#include <cstring>

#include "fuzz_target.h"
#include "sub_padlog.h"

namespace {

void Input(const u8* data, size_t size)
{
    // An exact-size copy: the reader must stay inside the file's own bytes.
    fuzz::ExactCopy exact(data, size);
    std::vector<SubPadRead> reads;
    const SubPadLogError error = SubPadLogParse(exact.Data(), size, &reads);
    if (error.failed) {
        if (!reads.empty())
            fuzz::Fail("a refused log handed out reads");
        if (error.offset > size || error.what.empty())
            fuzz::Fail("a refusal names no byte of the file");
        return;
    }
    // What was accepted writes back as the same bytes.
    std::vector<u8> again;
    SubPadLogWriteHeader(again);
    for (const SubPadRead& r : reads)
        SubPadLogWriteRecord(r, again);
    if (again.size() != size || std::memcmp(again.data(), exact.Data(), size) != 0)
        fuzz::Fail("an accepted log does not write back as read");
}

void Seeds(const fuzz::Seeds& out)
{
    PADStatus missing{};
    missing.err = PAD_ERR_NO_CONTROLLER;
    PADStatus held{};
    held.button = PAD_BUTTON_A | PAD_TRIGGER_L;
    held.stickX = -90;
    held.substickY = 40;
    held.triggerL = 255;
    fuzz::Bytes bytes;
    SubPadLogWriteHeader(bytes);
    out.Add("empty", bytes);
    SubPadLogWriteRecord(SubPadRead{{held, missing, missing, missing}}, bytes);
    PADStatus notReady{};
    notReady.err = PAD_ERR_NOT_READY;
    SubPadLogWriteRecord(SubPadRead{{missing, held, notReady, missing}}, bytes);
    out.Add("two-reads", bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
