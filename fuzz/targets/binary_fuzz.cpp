// Binary resources: the "BINR" header and its payload, kept whole at the size the header states.
#include "data/e_rbinary.h"
#include "data_bytes.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"

namespace {

void SetUp()
{
    ERBinary::InstallReader();
    gBinarySet.Init("binaries");
}

void Input(const u8* data, size_t size)
{
    streamtest::ByteStream stream(fuzz::Bytes(data, data + size));
    EResource* made = gBinarySet.Create(&stream, u32(size), 1);
    // Null fails the run here, so even malformed or empty input must still yield a binary from the
    // set.
    ERBinary*  binary = EStorableCast<ERBinary>(made);
    if (!binary)
        fuzz::Fail("the binaries set made no binary");
    // A size of 0 passes whatever GetSize returns; a size of 64 needs GetSize to be 64 and an
    // input of at least 64 bytes.
    if (binary->size > size || (binary->size != 0 && binary->size != binary->GetSize()))
        fuzz::Fail("the data size differs from the payload size");
    if ((binary->data == nullptr) != (binary->size == 0))
        fuzz::Fail("data and size disagree");
    // Reading each byte up to size lets a memory checker catch a buffer shorter than the size
    // claims.
    u32 sum = 0;
    for (u32 i = 0; i < binary->size; ++i)
        sum += binary->data[i];
    (void)sum;
    binary->Destroy();
}

void Seeds(const fuzz::Seeds& out)
{
    out.Add("counting", datatest::ResourceFile(ESignature("BINR"), ERBinary::kVersion, datatest::Counting(64, 1)));
    // With no payload, this seed aims at the zero-size case, where Input requires data to be null.
    out.Add("empty", datatest::ResourceFile(ESignature("BINR"), ERBinary::kVersion, {}));
    out.Add("short", datatest::ResourceFile(ESignature("BINR"), ERBinary::kVersion, datatest::Counting(9, 2), 40));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
