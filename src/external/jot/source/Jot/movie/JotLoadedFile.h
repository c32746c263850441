// The loaded-file record: one per movie the player knows of, with the movie's name, its state (1 requested,
// 2 loading, 3 data present and relocated, 4 linked; 5 counts as linked too), where its image and movie
// record are and the host's handle for it. Records are shared by counted references; the last one destroys
// the record, which drops what its imports hold, undoes the relocation and hands the files back to the host
// (`ReleaseFile`).
//
// The host answers a request with the movie's files through `JotFileLoaded`, which lands in OnDataLoaded:
// the files are checked before anything is relocated, and a movie the check refuses goes back to the host
// at once with one diagnostic through `Trace`; its record stays in state 2, as one delivered without an
// image does. A relocated movie's imports each hold a counted reference to the record of the movie they
// import from (made in state 1 when there was none) in their run-time word.
//
// Every record is in one player-wide list, newest first. Names are compared without letter case and with
// '\' taken as '/', so "ui/Menu" and "UI\MENU" are one movie. Advance moves the records on each frame: a
// requested one is asked of the host (`RequestFile`, with a new reference the host keeps until it answers),
// a relocated one whose imported movies are all linked is linked and handed to the loader for activation.
#pragma once

#include "JotNativeString.h"

class JotConstFile;

class JotLoadedFile {
public:
    enum State : u32 { kRequested = 1, kLoading = 2, kPresent = 3, kLinked = 4, kInUse = 5 };

    // A record outside the list: state 1, no files, count 0. The list's records come from FindOrCreate.
    static JotLoadedFile* Create(const char* name);

    void    AddRef() { ++mCount; }
    void    Release();                                 // the last reference destroys the record
    // A reference handed to the host as a load of the movie (`JotGetLoadedFile`); the host gives it back
    // through `JotIsFileLinked` or unload by name. Only such references are dropped by unload by name.
    void    AddLoad() { ++mLoads; AddRef(); }
    void    DropLoad();
    u32     Loads() const { return mLoads; }

    // The host's answer. With an image that passes the check: relocated in place, the imports' records
    // found or made, the handle, movie record and image kept, state 3, and `ConstFileDone` for the constant
    // file. Refused: `ReleaseFile` with the handle and one diagnostic. No image: nothing. Then the reference
    // the host was given is dropped.
    void    OnDataLoaded(void* image, u32 imageSize, JotConstFile* constFile, u32 constSize, u32 handle);

    u32                    Count() const { return mCount; }
    State                  GetState() const { return mState; }
    void                   SetState(State state) { mState = state; }
    const JotNativeString& Name() const { return mName; }
    u8*                    Image() const { return mImage; }
    u32                    ImageSize() const { return mImageSize; }
    u32                    MovieRecord() const { return mMovieRecord; }   // offset in the image
    const u8*              MovieAddress() const { return mImage ? mImage + mMovieRecord : nullptr; }
    u32                    Handle() const { return mHandle; }
    bool                   IsLinked() const { return mState == kLinked || mState == kInUse; }

    // The movie's imports (0 before relocation) and the record import i holds (null for none).
    u32            ImportCount() const;
    JotLoadedFile* ImportedFile(u32 import) const;
    const char*    ImportName(u32 import) const;    // the movie an import names, null for none
    // An import naming the movie itself: it holds no reference and links against the movie's own exports.
    bool           ImportsItself(u32 import) const;
    // Whether import i holds its record. An import that closes a ring of movies importing from each other
    // only names it (the record forgets it when it goes), so that the ring does not keep itself alive.
    bool           HoldsImport(u32 import) const;
    // True when every import's record exists and is linked (or is the movie itself).
    bool           ImportsReady() const;

    // ---- The player-wide list ----
    // Equal length, and equal bytes once 'a' to 'z' are upper case and '\' is '/'.
    static bool           NamesEqual(const char* a, u32 lengthA, const char* b, u32 lengthB);
    static JotLoadedFile* Lookup(const char* name);        // a counted reference, or null
    static JotLoadedFile* FindOrCreate(const char* name);  // a counted reference; a new record is in state 1
    static JotLoadedFile* FindLinked(const char* name);    // a counted reference to a linked record, or null
    static JotLoadedFile* First();                         // the newest record (no reference taken)
    JotLoadedFile*        NextInList() const { return mNext; }
    static u32            ListCount();
    // Requests, links and activates until a pass links nothing.
    static void           Advance();
    // Drops the movie: a loading one's files go back to the host, the movies it imports from that no other
    // record imports are unloaded first, then one of the host's loads goes when it holds one (never a
    // reference an import word, a pending load or an instance holds: those go with their holders).
    static void           UnloadByName(const char* name);
    // Unloads every record; one still held elsewhere (by an instance showing it) leaves the list and goes
    // with its last reference.
    static void           DestroyList();

private:
    JotLoadedFile() = default;
    void    Destroy();
    void    Unlist();
    void    TakeImports();
    void    DropImports();
    u32     ImportWordAt(u32 import) const;   // offset of import's run-time word, 0 when none
    bool    Imports(const JotLoadedFile* other) const;
    // Whether the record is `target` or imports from it through at most `depth` records.
    bool    Reaches(const JotLoadedFile* target, u32 depth) const;
    void    ForgetImport(const JotLoadedFile* file);   // clears the words that name it without holding it

    u32             mCount = 0;
    u32             mLoads = 0;         // references the host holds as loads
    JotNativeString mName;
    State           mState = kRequested;
    u8*             mImage = nullptr;
    u32             mImageSize = 0;
    u32             mMovieRecord = 0;
    u32             mHandle = 0;
    JotLoadedFile*  mNext = nullptr;
    bool            mListed = false;
    bool            mUnloading = false;
};
