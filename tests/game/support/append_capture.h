// A writable device for the tests of the diagnostic dumps, which append text to a file: once `Attach` has
// registered it with the file system (chosen over the host opener for the file system's own device), an
// append open ("a") of the path `path` gets a stream whose text is added to `captured` when it is closed.
// Every open it is asked for is counted, whatever its path. Application thread only.
#pragma once

#include <string>

#include "byte_builders.h"
#include "io/e_filesystem.h"

namespace dumptest {

struct AppendCapture {
    static inline std::string path;
    static inline std::string captured;
    static inline u32 opens = 0;

    // Starts afresh for the path; the device is registered (once per test program is enough).
    static void Attach(const std::string& file)
    {
        path = file;
        captured.clear();
        opens = 0;
        gFileSystem.RegisterOpener(&Open, gFileSystem.GetDefaultDevice(), 2, kStreamKeyUnset, "");
    }

private:
    class Stream : public streamtest::ByteStream {
    public:
        void Close() override
        {
            captured.append(Data().begin(), Data().end());
            delete this;
        }
    };

    static EStream* Open(u32, const char* file, const char* mode, u32, u32, u32)
    {
        ++opens;
        if (std::string(file) != path || std::string(mode) != "a")
            return nullptr;
        return new Stream();
    }
};

} // namespace dumptest
