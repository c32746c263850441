// A scratch disc for the game's file tests: a fresh folder as the drive's root, MainHeap with memory, and
// optionally a writable device, an opener for update opens ("r+") that reads the host file of the scratch
// disc and writes it back when the stream is closed, so that write-backs can be checked. The disc itself is
// read-only; without the device an update open gets the disc's read-only stream.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/scratch_dir.h"
#include "byte_builders.h"
#include "heap_test_support.h"
#include "io/e_filesystem.h"
#include "stream_test_support.h"   // the file system goes with each case
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "sub_host.h"

namespace gametest {

class ScratchDisc : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        sRoot = MakeScratchDir("gamedisc");
        SubConfig().discRoot = sRoot;
    }

    // Files are written before the drive is first used: it lists the disc once.
    void PutFile(const std::string& path, const std::vector<u8>& bytes) { WriteHostFile(sRoot + "/" + path, bytes); }
    std::vector<u8> HostFile(const std::string& path) const { return ReadHostFile(sRoot + "/" + path); }
    void InsertDisc() { gFileSystem.Init(kStreamKeyUnset); }
    static void AttachWritableDevice() { gFileSystem.RegisterOpener(&OpenForUpdate, kStreamKeyUnset, 3, kStreamKeyUnset, ""); }

    static inline std::string sRoot;

private:
    class HostFileStream : public streamtest::ByteStream {
    public:
        HostFileStream(std::string hostPath, streamtest::Bytes bytes)
            : streamtest::ByteStream(std::move(bytes)), mHostPath(std::move(hostPath)) {}
        void Close() override
        {
            WriteHostFile(mHostPath, Data());
            delete this;
        }

    private:
        std::string mHostPath;
    };

    static EStream* OpenForUpdate(u32, const char* path, const char*, u32, u32, u32)
    {
        const std::string hostPath = sRoot + "/" + path;
        if (!std::filesystem::is_regular_file(hostPath))
            return nullptr;
        return new HostFileStream(hostPath, ReadHostFile(hostPath));
    }
};

} // namespace gametest
