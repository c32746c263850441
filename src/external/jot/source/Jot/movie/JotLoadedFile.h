// The loaded-file record: one per movie the player knows of, with the movie's name, its state (1 requested,
// 2 loading, 3 data present and relocated, 4 linked; 5 counts as linked too), where its image and movie
// record are and the host's handle for it. Records are shared by counted references; the last one destroys
// the record, which undoes the relocation and hands the files back to the host (`ReleaseFile`).
//
// The host answers a request with the movie's files through `JotFileLoaded`, which lands in OnDataLoaded:
// the files are checked before anything is relocated, and a movie the check refuses goes back to the host
// at once with one diagnostic through `Trace`; its record stays in state 2, as one delivered without an
// image does. (The list of records and the states' advance come with the loader.)
#pragma once

#include "JotNativeString.h"

class JotConstFile;

class JotLoadedFile {
public:
    enum State : u32 { kRequested = 1, kLoading = 2, kPresent = 3, kLinked = 4, kInUse = 5 };

    static JotLoadedFile* Create(const char* name);   // state 1, no files, count 0

    void    AddRef() { ++mCount; }
    void    Release();                                 // the last reference destroys the record

    // The host's answer. With an image that passes the check: relocated in place, the handle, movie record
    // and image kept, state 3, and `ConstFileDone` for the constant file. Refused: `ReleaseFile` with the
    // handle and one diagnostic. No image: nothing. Then the reference the host was given is dropped.
    void    OnDataLoaded(void* image, u32 imageSize, JotConstFile* constFile, u32 constSize, u32 handle);

    u32                    Count() const { return mCount; }
    State                  GetState() const { return mState; }
    void                   SetState(State state) { mState = state; }
    const JotNativeString& Name() const { return mName; }
    u8*                    Image() const { return mImage; }
    u32                    ImageSize() const { return mImageSize; }
    u32                    MovieRecord() const { return mMovieRecord; }   // offset in the image
    u32                    Handle() const { return mHandle; }
    bool                   IsLinked() const { return mState == kLinked || mState == kInUse; }

private:
    JotLoadedFile() = default;
    void    Destroy();

    u32             mCount = 0;
    JotNativeString mName;
    State           mState = kRequested;
    u8*             mImage = nullptr;
    u32             mImageSize = 0;
    u32             mMovieRecord = 0;
    u32             mHandle = 0;
};
