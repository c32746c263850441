// The stream the kin data set hands with its load requests.
//
// The kin data set's loads read their records from the resource system, not from this stream; the loader
// only needs a stream object to carry. So this stream moves no data: a read or a write answers the count
// asked (nothing is copied), a seek stores the offset it is given whatever the origin and answers it, and
// tell answers the stored offset (0 at start). Closing does nothing: the one stream is static and lives for
// the whole program. Application thread only.
#pragma once

#include "base/e_types.h"
#include "io/e_stream.h"

class KinDataNullStream : public EStream {
public:
    KinDataNullStream() = default;
    ~KinDataNullStream() override = default;

    void  Close() override {}
    u32   Read(void* buffer, u32 count) override;
    u32   Write(const void* buffer, u32 count) override;
    u32   Seek(s32 offset, s32 whence) override;
    u32   Tell() override { return mOffset; }
    void* GetHandle() override { return nullptr; }

    // The one stream of the kin data set.
    static KinDataNullStream& Get();

private:
    u32 mOffset = 0;
};
