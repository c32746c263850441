// Movies: the movie archive "data/movies.arc" on a scratch disc, the console player's open of a movie in it
// (the header, its offsets checked against the archive, the component records) with the buffers the header
// asks for and the preparation of playback, and the movies set's reader, which notes where a movie lies and
// has the renderer make its player.
//
// Input: u32 offset and u32 size (big-endian) of the movie in the archive, then the archive. The player's
// open stops the program on a movie it cannot open or prepare (a broken disc, by design): the movies set's
// reader gets a renderer, and so a player, only for movies that the first open has shown to be sound.
#include <algorithm>
#include <string>
#include <vector>

#include "data/e_movie.h"
#include "fuzz_target.h"
#include "graphics/e_moviebase.h"
#include "graphics/e_renderer.h"
#include "io/e_stream.h"
#include "ngc/e_ngcmovie.h"
#include "resource/e_resourcesets.h"
#include "sdk_thp.h"

namespace {

constexpr u32 kMovieWord = 77;

void SetUp()
{
    // The drive lists the disc's files when it is first used: the archive is there from the start.
    fuzz::PutDiscFile(ENgcMovie::kArchivePath, nullptr, 0);
    gMovieSet.Init("movies");
    gMovieSet.SetMovieWord(kMovieWord);
    ERMovie::InstallReader();
}

u32 BE32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

// The console player's own open; true when the movie opened, its buffers were placed and it was prepared.
bool OpenAndPrepare(u32 offset, u32 archiveBytes)
{
    ENgcMovie player;
    if (!player.OpenInArchive(offset))
        return false;
    const THPPlayer& p = THPActivePlayer;
    if (u64(p.header.movieDataOffset) + p.header.movieDataSize > archiveBytes || p.components.count > THP_MAX_COMPONENTS)
        fuzz::Fail("an opened movie lies outside the archive");
    const bool prepared = player.SetBuffers() && THPPlayerPrepare(0, 0, 0);
    if (prepared) {
        player.Start(0, 0);
        player.IsDone();
    }
    player.Stop();
    if (THPActivePlayer.open)
        fuzz::Fail("a stopped movie left the archive open");
    return prepared;
}

void Input(const u8* data, size_t size)
{
    if (size < 8)
        return;
    const u32 offset = BE32(data);
    const u32 length = BE32(data + 4);
    gMovieSet.CloseArchive();   // the archive is opened afresh, at its new length
    fuzz::PutDiscFile(ENgcMovie::kArchivePath, data + 8, size - 8);

    const bool sound = OpenAndPrepare(offset, u32(size - 8));

    EStream* archive = gMovieSet.OpenArchive();
    if (!archive)
        fuzz::Fail("the movie archive could not be opened");
    archive->Seek(s32(offset), 0);
    ERenderer* const renderer = gRenderer;   // the console renderer makes the console's player
    if (!sound)
        gRenderer = nullptr;
    EResource* made = gMovieSet.Create(archive, length, 4);
    gRenderer = renderer;
    ERMovie* movie = EStorableCast<ERMovie>(made);
    // A stream never stands outside its bytes: a seek past the archive's end stops at the end.
    const u64 archiveSize = size - 8;
    // The seek above takes the offset as a signed word: one of 2 GiB or more is before the start, so it stops at 0.
    const u32 start = s32(offset) < 0 ? 0 : u32(std::min<u64>(offset, archiveSize));
    const u32 behind = u32(std::min<u64>(u64(start) + length, archiveSize));
    if (!movie || movie->GetPosition() != start || movie->GetSize() != length || movie->GetWord() != kMovieWord)
        fuzz::Fail("the movie resource does not note where its movie lies");
    if (archive->Tell() != behind)
        fuzz::Fail("the reader did not leave the archive behind the movie");
    movie->Start(u32(-1), u32(-1));
    movie->Update();
    if (EMovieBase* player = movie->GetPlayer())
        player->Draw();
    movie->IsDone();
    movie->Stop();
    movie->Release();
    if (THPActivePlayer.open)
        fuzz::Fail("a movie resource that went left the archive open");
}

void Seeds(const fuzz::Seeds& out)
{
    for (const char* path : {"tests/data/disc/data/movies.arc", "disc/data/movies.arc"}) {
        const fuzz::Bytes archive = fuzz::Seeds::SourceFile(path);
        // The movies start on 32-byte boundaries with their magic; each runs to the next or the end.
        std::vector<u32> starts;
        for (u32 at = 0; at + 4 <= archive.size(); at += 32)
            if (archive[at] == 'T' && archive[at + 1] == 'H' && archive[at + 2] == 'P' && archive[at + 3] == 0)
                starts.push_back(at);
        for (size_t i = 0; i < starts.size(); ++i) {
            const u32 end = i + 1 < starts.size() ? starts[i + 1] : u32(archive.size());
            fuzz::Bytes input;
            for (u32 word : {starts[i], end - starts[i]})
                for (int shift = 24; shift >= 0; shift -= 8)
                    input.push_back(u8(word >> shift));
            input.insert(input.end(), archive.begin(), archive.end());
            std::string name = std::string(path) + "-" + std::to_string(i);
            for (char& c : name)
                if (c == '/')
                    c = '-';
            out.Add(name, input);
        }
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
