// Helpers for the stream, graph and resource tests: the byte builders and the in-memory file stream
// (byte_builders.h), and a scratch disc folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "byte_builders.h"
#include "case_reset.h"
#include "io/e_filesystem.h"
#include "scratch_folder.h"
#include "sub_host.h"

namespace streamtest {

// The file system's start-up goes with the case that made it (its openers, its default device), so that the
// next case's Init succeeds and lists that case's own disc.
inline void ShutDownFileSystem()
{
    gFileSystem.Shutdown();
}
inline const bool kFileSystemReset = casereset::AfterEachCase(&ShutDownFileSystem);

// A fresh folder that stands for the game disc of this test case.
class ScratchDisc {
public:
    ScratchDisc()
    {
        mRoot = scratchdir::Make("disc");
        SubConfig().discRoot = mRoot;
    }
    ScratchDisc(const ScratchDisc&) = delete;
    ScratchDisc& operator=(const ScratchDisc&) = delete;
    void Put(const std::string& path, const Bytes& bytes) const
    {
        std::filesystem::path full = std::filesystem::path(mRoot) / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
};

// A write opener for the tests: the host opener has no service, so a test that saves registers this one.
// It wins every write-only open on the default device; what a stream held when it was closed is kept by
// path in Written().
class WriteCapture {
public:
    static std::map<std::string, Bytes>& Written()
    {
        static std::map<std::string, Bytes> files;
        return files;
    }
    // Initialises the file system if need be, then registers the opener (once).
    static void Register()
    {
        gFileSystem.Init(kStreamKeyUnset);
        gFileSystem.RegisterOpener(&Open, gFileSystem.GetDefaultDevice(), 2, kStreamKeyUnset, "");
    }

private:
    class Stream : public ByteStream {
    public:
        explicit Stream(const char* path) : mPath(path) {}
        void Close() override
        {
            Written()[mPath] = Data();
            delete this;
        }

    private:
        std::string mPath;
    };
    static EStream* Open(u32, const char* path, const char* mode, u32, u32, u32)
    {
        Written().erase(path);
        (void)mode;
        return new Stream(path);
    }
};

inline std::string AsText(const Bytes& b) { return std::string(b.begin(), b.end()); }

} // namespace streamtest
