// The vector-UI player's entry points as the host calls them.
//
// The host reaches the player only through this table, which `JotPlayerEntries::Player()` fills with the
// player's own entry points. An entry that is null makes the host's step that would call it do nothing (a
// test's player without a frame step, say). A test puts a recording table in their place
// (`JotViewer::SetPlayerEntries`).
#pragma once

#include "base/e_types.h"

struct JotInitParams;
class JotConstFile;
class JotLoadedFile;
class JotXmlProvider;

struct JotPlayerEntries {
    static constexpr u32 kMaxCallArguments = 5;

    void (*createPools)(u32 generalChunk, u32 generalBlock, u32 valueChunk, u32 valueBlock);
    void (*destroyPools)();
    void (*init)(const JotInitParams* params);
    void (*shutdown)();
    void (*loadMovie)(const char* path, const char* level);   // an empty path unloads the level
    // The answer to a file request: the movie's files (null image: none) and the host's handle; drops the
    // reference to the record the host was given.
    void (*fileLoaded)(JotLoadedFile* record, void* image, u32 imageSize, JotConstFile* constFile, u32 constSize,
                       u32 movie);
    void (*update)(u32 milliseconds);                          // the frame step (JotUpdate)
    void (*render)();                                          // the drawing walk (JotRender)
    void (*getMovieSize)(s32* width, s32* height);
    // Calls the movie function `name` with `count` (0..5) texts.
    void (*callFunction)(const char* name, char* result, const char* target, u32 count, const char* const* args);
    void (*setXmlFactory)(JotXmlProvider* factory);
    void (*flushInput)();                                      // drops the queued keys
    void (*setValidFocusButton)();                             // null: the player has no buttons yet
    // Whether the player can run the script by which a root movie says it is ready (the actions that read
    // the extern object and set its member). Null: it can (a test's player).
    bool (*runsReadySignal)();

    static JotPlayerEntries Player();   // the player's own entry points
};
