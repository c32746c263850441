// Loaded-file records (see JotLoadedFile.h).
#include "JotLoadedFile.h"

#include <cstdio>
#include <new>

#include "Jot.h"
#include "JotImage.h"
#include "JotMemoryPool.h"
#include "JotMovieCheck.h"
#include "JotRelocate.h"

JotLoadedFile* JotLoadedFile::Create(const char* name)
{
    JotLoadedFile* record = new (JotPoolAlloc(sizeof(JotLoadedFile))) JotLoadedFile();
    record->mName.Assign(name);
    return record;
}

void JotLoadedFile::Release()
{
    if (mCount == 0 || --mCount == 0)
        Destroy();
}

void JotLoadedFile::Destroy()
{
    if (mState >= kPresent && mImage) {
        JotUnrelocateMovie(mImage, mImageSize, mMovieRecord);
        if (gJotCallbacks.ReleaseFile)
            gJotCallbacks.ReleaseFile(mHandle);
    }
    this->~JotLoadedFile();
    JotPoolFree(this, sizeof(JotLoadedFile));
}

void JotLoadedFile::OnDataLoaded(void* image, u32 imageSize, JotConstFile* constFile, u32 constSize, u32 handle)
{
    if (image) {
        u8* bytes = static_cast<u8*>(image);
        const u8* constBytes = reinterpret_cast<const u8*>(constFile);
        JotMovieCheckResult result;
        u8* scratch = imageSize ? static_cast<u8*>(JotPoolAlloc(JotMovieCheckScratchBytes(imageSize))) : nullptr;
        const bool sound = JotCheckMovie(bytes, imageSize, constBytes, constFile ? constSize : 0, scratch, &result);
        if (scratch)
            JotPoolFree(scratch, JotMovieCheckScratchBytes(imageSize));
        if (!sound) {
            if (gJotCallbacks.ReleaseFile)
                gJotCallbacks.ReleaseFile(handle);
            char line[160];
            std::snprintf(line, sizeof(line), "JotFileLoaded: movie \"%.80s\" refused (%s at 0x%X)", mName.c_str(),
                          JotMovieFaultText(result.fault), result.offset);
            JotTraceText(line);
        } else {
            JotImageView constView(constBytes, constSize);
            u32 movie = 0;
            u32 itemTable = 0;
            constView.Read32(JotLayout::kConstMovieRecord, &movie);
            constView.Read32(JotLayout::kConstItemTable, &itemTable);
            const JotConstItems items = {constBytes, constSize, itemTable};
            JotRelocateMovie(bytes, imageSize, movie, items, handle);
            mHandle = handle;
            mMovieRecord = movie;
            mImage = bytes;
            mImageSize = imageSize;
            mState = kPresent;
            if (gJotCallbacks.ConstFileDone)
                gJotCallbacks.ConstFileDone(constFile);
        }
    }
    Release();
}
