// Full-motion movies: the resources of the "movies" set.
//
// A movie stays in the set's archive (kept open) and is played from there by a movie player that the
// renderer makes for the resource (renderer slot 29) and deletes with it (slot 30). The set's reader
// (InstallReader) reads nothing: it notes where the movie lies and moves the stream past it, and the player
// opens the movie at that position. A player that cannot open the movie is deleted again and the resource
// has none; such a movie is done at once.
//
// The Application's tick starts, updates, polls and stops the movie, on the Application thread.
#pragma once

#include "resource/e_resource.h"

class EMovieBase;

class ERMovie : public EResource {
    E_STORABLE_DECLARE(ERMovie)

public:
    static void InstallReader();             // the "movies" set's reader

    ERMovie();
    ERMovie(EStream* stream, u32 position, u32 size, u32 word);
    ~ERMovie() override;                     // deletes the player through the renderer

    void Start(u32 x, u32 y);                // the screen position; -1 centres that axis
    void Stop();
    void Update();                           // every frame while the movie plays: the player's Present
    bool IsDone() const;                     // true without a player
    void Slot4();                            // the player's slot 4; nothing calls it

    EMovieBase* GetPlayer() const { return mPlayer; }
    EStream*    GetStream() const { return mStream; }
    u32         GetPosition() const { return mPosition; }
    u32         GetSize() const { return mSize; }
    u32         GetWord() const { return mWord; }

private:
    EStream*    mStream;
    u32         mPosition;   // of the movie in the archive
    u32         mSize;
    u32         mWord;       // the set's movie word, handed to the player
    EMovieBase* mPlayer;
};
