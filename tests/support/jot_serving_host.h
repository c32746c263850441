// A host that serves vector-UI movies to the player in tests: movies written from the movie source (or by the
// movie builder) by name, handed over when the test delivers the requests, and given back to the test's
// ledger at release. It records what reaches the host's other slots that frames and updates use: background
// colours, sound commands, recording records (`DebugSend`), texts (`DebugText`) and traces.
//
// Include it only in test programs that link the player (`external_jot`), after jot_test_host.h's Install.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Jot.h"
#include "JotCIH.h"
#include "jot_movie_builder.h"
#include "jot_movie_source.h"

namespace jotserve {

struct Served {
    std::map<std::string, jotmovie::MovieFiles>          movies;
    std::vector<std::pair<std::string, JotLoadedFile*>> waiting;     // requests not delivered yet
    std::map<u32, u8*>                                   images;      // by handle
    std::map<u32, std::string>                           names;       // by handle
    u32                                                  nextHandle = 100;
    std::vector<u32>                                     backgrounds;
    std::vector<u32>                                     sounds;
    std::vector<std::vector<u8>>                         records;     // DebugSend, in order
    std::vector<std::string>                             texts;       // DebugText, in order
    std::vector<std::string>                             traces;
};

inline Served& TheServed()
{
    static Served served;
    return served;
}

inline void RequestFile(const char* movie, JotLoadedFile* record) { TheServed().waiting.push_back({movie, record}); }

inline void ReleaseFile(u32 handle)
{
    Served& served = TheServed();
    auto it = served.images.find(handle);
    if (it == served.images.end())
        return;
    JotFree(it->second);
    served.images.erase(it);
}

inline void SetBackgroundColour(u32 colour) { TheServed().backgrounds.push_back(colour); }
inline int  SoundCommand(u32 sound, const char*)
{
    TheServed().sounds.push_back(sound);
    return 1;
}
inline void DebugSend(const void* record, u32 length)
{
    const u8* bytes = static_cast<const u8*>(record);
    TheServed().records.emplace_back(bytes, bytes + length);
}
inline void DebugText(const char* text) { TheServed().texts.push_back(text); }
inline void Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    TheServed().traces.push_back(line);
}

// A fresh record and the host's slots in the callback table (after jot_test_host.h's Install).
inline void Install()
{
    TheServed() = Served();
    gJotCallbacks.RequestFile = RequestFile;
    gJotCallbacks.ReleaseFile = ReleaseFile;
    gJotCallbacks.SetBackgroundColour = SetBackgroundColour;
    gJotCallbacks.SoundCommand = SoundCommand;
    gJotCallbacks.DebugSend = DebugSend;
    gJotCallbacks.DebugText = DebugText;
    gJotCallbacks.Trace = Trace;
}

// Serves a movie written from the movie source; a malformed source fails the test.
inline void ServeSource(const std::string& name, const std::string& text)
{
    jotsource::Parsed parsed;
    std::string problem;
    ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << problem;
    TheServed().movies[name] = jotsource::WriteMovie(parsed.source);
}

inline void Serve(const std::string& name, const jotmovie::Movie& movie)
{
    TheServed().movies[name] = jotmovie::WriteMovie(movie);
}

// Hands every waiting request its movie's files (a copy of the image in player memory).
inline void DeliverAll()
{
    Served& served = TheServed();
    std::vector<std::pair<std::string, JotLoadedFile*>> waiting;
    waiting.swap(served.waiting);
    for (auto& [name, record] : waiting) {
        auto it = served.movies.find(name);
        ASSERT_NE(it, served.movies.end()) << "no movie " << name;
        jotmovie::MovieFiles& files = it->second;
        const u32 handle = served.nextHandle++;
        u8* image = static_cast<u8*>(JotAlloc(u32(files.image.size())));
        std::memcpy(image, files.image.data(), files.image.size());
        served.images[handle] = image;
        served.names[handle] = name;
        JotFileLoaded(record, image, u32(files.image.size()), reinterpret_cast<JotConstFile*>(files.constFile.data()),
                      u32(files.constFile.size()), handle);
    }
}

// Loads a served movie into a level: requested, delivered (with the movies it imports) and shown by the
// loader's updates (its first frame has run then). The level's instance.
inline JotCIH* LoadLevel(const std::string& name, int level = 0)
{
    const std::string target = "_level" + std::to_string(level);
    JotLoadMovie(name.c_str(), target.c_str());
    for (int round = 0; round < 4; ++round) {
        JotUpdateLoader();
        DeliverAll();
    }
    JotUpdateLoader();
    return static_cast<JotCIH*>(JotGetLevel(level));
}

// The big-endian word at an offset of a record.
inline u32 RecordWord(const std::vector<u8>& record, size_t at)
{
    return at + 4 <= record.size() ? u32(record[at]) << 24 | u32(record[at + 1]) << 16 | u32(record[at + 2]) << 8 |
                                         record[at + 3]
                                   : 0;
}

}   // namespace jotserve
