// The memory-card slots: what each holds, mounting, the file calls on a mounted card, and writing a card's
// image back to the host atomically.
#include "sdk_card.h"
#include "sdk_font.h"
#include "sdk_memory.h"
#include "sdk_test.h"
#include "sub_card_image.h"
#include "sub_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace {

// With 8192-byte sectors, 256 of them make 2 MiB, and the five system sectors leave 251 for files.
constexpr u32 kDefaultSectors = 256;           // a 16-megabit card: 251 sectors for files
// The virtual-memory window the card hardware cannot read (checked by debug builds).
[[maybe_unused]] constexpr u32 kVmWindowBegin = 0x7E000000u;
// The end is exclusive: CheckTransfer lets a buffer start exactly here.
[[maybe_unused]] constexpr u32 kVmWindowEnd   = 0x7EC40000u;

// One slot's whole state. The image means something while mounted is true; LoadImage fills it from
// the host file, the file calls change it in memory, and dirty marks that it differs from the file
// until Commit succeeds.
struct Slot {
    SubCardDevice device = SubCardDevice::MemoryCard;
    bool          mounted = false;
    // FileCallAnswer returns this as the answer to file calls, so a card in state BROKEN or
    // ENCODING refuses them until CARDFormat sets it to READY.
    s32           mountState = CARD_RESULT_READY;   // READY, BROKEN or ENCODING while mounted
    // Set by create, delete, write and set-status, which first need a READY card. A card mounted
    // as BROKEN therefore stays undirtied, and unmounting it leaves the damaged host file as it
    // was.
    bool          dirty = false;
    bool          broken = false;                   // test hook: damaged until formatted
    // SlotAnswer counts this down. With 2 here, the next two calls that reach it answer BUSY and
    // the third gets through.
    u32           busyCalls = 0;
    // Used when the slot has no image file, or when a damaged file's length gives no usable sector
    // count. It does not resize a card that is already mounted.
    u32           blankSectors = kDefaultSectors;
    // Stored by CARDMount and posted by SubCardSetDevice when a mounted card leaves the slot; null
    // means nobody is told.
    CARDCallback  detach = nullptr;
    SubCardImage  image;
};

// One lock covers both slots and log. The helpers that take a Slot or Cards reference expect the
// caller to hold it already, and the public calls take it once at their top.
struct Cards {
    std::mutex               lock;
    Slot                     slots[CARD_NUM_CHANS];
    std::vector<SubCardCall> log;
};

// Never destroyed: a panic or reset may flush the cards while the process is going down.
Cards& TheCards()
{
    // A function-local static is built on first use, so a call works even if CARDInit has not run.
    static Cards* cards = SubHostNew<Cards>();
    return *cards;
}

bool ValidChannel(s32 chan) { return chan >= 0 && chan < CARD_NUM_CHANS; }

// Only while calls are recorded (the tests'): a run that sits for hours on a screen that asks the cards each
// frame keeps no log of it.
s32 Record(Cards& c, const char* function, s32 chan, const char* name, s32 fileNo, s32 offset, s32 length,
           s32 result)
{
    // The name is copied as text, with null recorded as an empty string. Handing the result back
    // lets callers log and return in one statement.
    if (SubRecordingCalls())
        c.log.push_back(SubCardCall{function, chan, name ? name : "", fileNo, offset, length, result});
    return result;
}

// The answer of the slot itself, before the card is asked anything: no card, busy, another device.
s32 SlotAnswer(Slot& s)
{
    if (s.device == SubCardDevice::None)
        return CARD_RESULT_NO_CARD;
    // The order matters: an empty slot answers NO_CARD without using up a busy call, while another
    // device still answers BUSY until the count reaches zero.
    if (s.busyCalls > 0) {
        --s.busyCalls;
        return CARD_RESULT_BUSY;
    }
    if (s.device == SubCardDevice::OtherDevice)
        return CARD_RESULT_WRONG_DEVICE;
    return CARD_RESULT_READY;
}

// The answer for a file call: the slot's, then whether a usable card is mounted.
s32 FileCallAnswer(Slot& s)
{
    s32 r = SlotAnswer(s);
    if (r != CARD_RESULT_READY)
        return r;
    // NO_CARD therefore has two causes for a file call: an empty slot, or a card that was not
    // mounted.
    if (!s.mounted)
        return CARD_RESULT_NO_CARD;
    return s.mountState;
}

std::string CardsDir()
{
    const std::string& dir = SubConfig().cardsDir;
    // An empty setting means the current directory, so slot 0 becomes "./slot0.card".
    return dir.empty() ? std::string(".") : dir;
}

std::string SlotPath(s32 chan)
{
    return CardsDir() + "/slot" + std::to_string(chan) + ".card";
}

// Where a commit writes the new image before renaming it over the old one.
std::string TempPath(s32 chan)
{
    return SlotPath(chan) + ".tmp";
}

// Damaged means the bytes were read but Parse refused them, so the card can be mounted and
// formatted. Unreadable means the host could not deliver the bytes; the mount then fails, and no
// format can replace a file that may be intact.
enum class Loaded { Sound, Damaged, Unreadable };

// Reads the slot's image. A slot without one holds an empty card of the slot's blank size.
Loaded LoadImage(s32 chan, Slot& s, u32* sectorsSeen)
{
    std::string path = SlotPath(chan);
    *sectorsSeen = s.blankSectors;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Only a file that does not exist counts as a blank card. Other failures, such as missing
        // permission, must not pass for an empty card, since a later commit would replace the real
        // image.
        if (errno != ENOENT)
            return Loaded::Unreadable;
        // The blank card exists in memory alone; the host file appears with the first Commit.
        s.image.Format(s.blankSectors, CARD_ENCODE_ANSI);
        return Loaded::Sound;
    }
    std::vector<u8> bytes;
    u8 chunk[65536];
    size_t n;
    bool tooLarge = false;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Stops reading soon after the largest legal image, 4096 sectors or 32 MiB, so a huge file
        // cannot fill memory. The excess stays in the vector and makes Parse refuse the size.
        if (bytes.size() > size_t(SubCardImage::kMaxSectors) * CARD_SECTOR_SIZE) {
            tooLarge = true;
            break;
        }
    }
    // The read loop ends the same way at end of file and on an error, so the stream's error flag
    // has to be asked before the stream is closed.
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return Loaded::Unreadable;
    // Rounds down: a file of 100 sectors and 10 bytes is refused by Parse for its odd size, yet
    // reports 100 sectors for the format that may follow.
    u32 sectors = u32(bytes.size() / CARD_SECTOR_SIZE);
    if (!tooLarge && sectors >= SubCardImage::kMinSectors)
        *sectorsSeen = sectors;   // a damaged card keeps its size when it is formatted
    return s.image.Parse(bytes.data(), bytes.size()) ? Loaded::Sound : Loaded::Damaged;
}

// Replaces the slot's image file by the card in memory: temporary file, sync, rename, sync the directory.
s32 Commit(s32 chan, Slot& s)
{
    std::vector<u8> bytes = s.image.Serialise();
    std::string dir = CardsDir();
    std::error_code ec;
    // The error code overload keeps this from throwing; if the folder could not be made, the open
    // below fails and reports it.
    std::filesystem::create_directories(dir, ec);
    std::string path = SlotPath(chan);
    std::string temp = TempPath(chan);
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return CARD_RESULT_IOERROR;
    // The data must reach the disk before the rename. Otherwise a crash could leave the final name
    // pointing at a file whose contents were not yet stored.
    bool ok = SubWriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    // The close comes first in the expression so that the descriptor is released even when the
    // write failed; a failing close also fails the commit.
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return CARD_RESULT_IOERROR;
    }
    // The sync makes the rename itself durable. Its result is not part of the answer, because the
    // new image already stands under its final name.
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    s.dirty = false;
    return CARD_RESULT_READY;
}

void CheckTransfer(const char* who, const void* buf, s32 length, s32 offset, s32 unit, bool fromCard)
{
#ifndef NDEBUG
    // A zero length or offset passes. The unit differs by direction: CARDRead passes
    // CARD_READ_SIZE and CARDWrite a whole sector, so data readable in small pieces is still
    // written sector by sector.
    if (length % unit != 0 || offset % unit != 0)
        SubFatal("%s: offset %d and length %d must be multiples of %d", who, offset, length, unit);
    if (!fromCard && SubIsConsoleMemory(buf) && length > 0) {
        u32 begin = ToAddr32(buf);
        // The end is computed in 64 bits so that a buffer near the top of the 32-bit range does
        // not wrap round.
        u64 end = u64(begin) + u64(length);
        // Two half-open ranges overlap exactly when each starts before the other ends. A buffer at
        // 0x7DFFE000 of 0x2000 bytes ends at 0x7E000000 and passes; with 0x4000 bytes it reaches
        // into the window and stops the program.
        if (begin < kVmWindowEnd && end > kVmWindowBegin)
            SubFatal("%s: the buffer at 0x%08X lies in the virtual-memory window, which the card cannot read",
                     who, begin);
    }
#else
    (void)who; (void)buf; (void)length; (void)offset; (void)unit; (void)fromCard;
#endif
}

void FillInfo(CARDFileInfo* info, s32 chan, s32 fileNo, const SubCardEntry& e)
{
    info->chan = chan;
    info->fileNo = fileNo;
    info->length = s32(e.length);
}

// Fresh slots, each holding an unmounted memory card, and an empty log. What a case wrote to a card and did
// not unmount is dropped, not written: its cards folder may be gone.
void ResetCards()
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    // Assigning a fresh Slot also forgets the detach callback, the busy count and the broken mark,
    // so none of them carries over into the next case.
    for (Slot& s : c.slots)
        s = Slot{};
    c.log.clear();
}

// The constant exists for its initialiser, which hands ResetCards over during static
// initialisation, before main.
const bool kResetCardsAdded = SubAddCaseReset(&ResetCards);

} // namespace

void CARDInit()
{
    // Builds the shared state early; it resets nothing, so a second call leaves mounted cards
    // alone.
    TheCards();
}

s32 CARDProbeEx(s32 chan, s32* memSize, s32* sectorSize)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    // The outputs are cleared before the channel is checked, so callers see zeros rather than
    // stale values on a failing answer.
    if (memSize)
        *memSize = 0;
    if (sectorSize)
        *sectorSize = 0;
    if (!ValidChannel(chan))
        return Record(c, "CARDProbeEx", chan, nullptr, -1, 0, 0, CARD_RESULT_FATAL);
    Slot& s = c.slots[chan];
    s32 r = SlotAnswer(s);
    if (r == CARD_RESULT_READY) {
        u32 sectors = s.blankSectors;
        // A mounted card knows its own size. For an unmounted one the length of the host file is
        // enough, and the image is not parsed, so a damaged card can still be probed.
        if (s.mounted) {
            sectors = s.image.SectorCount();
        } else {
            struct stat st;
            if (stat(SlotPath(chan).c_str(), &st) == 0 && st.st_size >= CARD_SECTOR_SIZE)
                sectors = u32(u64(st.st_size) / CARD_SECTOR_SIZE);
        }
        // The size is given in megabits, rounded down: 256 sectors * 8192 bytes * 8 bits / 1048576
        // = 16. The 64-bit product avoids overflow for larger cards.
        if (memSize)
            *memSize = s32(u64(sectors) * CARD_SECTOR_SIZE * 8 / (1u << 20));
        if (sectorSize)
            *sectorSize = CARD_SECTOR_SIZE;
    }
    return Record(c, "CARDProbeEx", chan, nullptr, -1, 0, 0, r);
}

s32 CARDMount(s32 chan, void* /*workArea*/, CARDCallback detachCallback)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!ValidChannel(chan))
        return Record(c, "CARDMount", chan, nullptr, -1, 0, 0, CARD_RESULT_FATAL);
    Slot& s = c.slots[chan];
    s32 r = SlotAnswer(s);
    // Mounting a mounted card repeats its state and changes nothing: reloading here would throw
    // away unsaved changes, and the first detach callback stays in force.
    if (r != CARD_RESULT_READY || s.mounted)
        return Record(c, "CARDMount", chan, nullptr, -1, 0, 0, r == CARD_RESULT_READY ? s.mountState : r);
    // A commit cut short (the process ended between writing and renaming) leaves its temporary file behind;
    // the image itself is whole, old or new. Nothing else would ever remove it.
    unlink(TempPath(chan).c_str());
    u32 sectors;
    Loaded loaded = LoadImage(chan, s, &sectors);
    if (loaded == Loaded::Unreadable)
        return Record(c, "CARDMount", chan, nullptr, -1, 0, 0, CARD_RESULT_IOERROR);
    // Parse leaves the image unchanged on failure, so it may still hold an earlier card.
    // Formatting gives CARDFormat the right sector count to keep, while dirty stays false and the
    // host file untouched.
    if (loaded == Loaded::Damaged)
        s.image.Format(sectors, CARD_ENCODE_ANSI);   // what a format of this card will give
    s.mounted = true;
    s.dirty = false;
    s.detach = detachCallback;
    // BROKEN is tested before the encoding, because a damaged card was just given the ANSI
    // encoding and comparing that would say nothing about the card itself.
    if (loaded == Loaded::Damaged || s.broken)
        s.mountState = CARD_RESULT_BROKEN;
    else if (s.image.Encoding() != OSGetFontEncode())
        s.mountState = CARD_RESULT_ENCODING;
    else
        s.mountState = CARD_RESULT_READY;
    return Record(c, "CARDMount", chan, nullptr, -1, 0, 0, s.mountState);
}

namespace {

// One card call that names only a channel: run under the cards' lock and recorded in the call log; an
// invalid channel answers FATAL.
template <typename Body> s32 ChannelCall(const char* function, s32 chan, Body body)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    s32 r = ValidChannel(chan) ? body(c.slots[chan]) : CARD_RESULT_FATAL;
    return Record(c, function, chan, nullptr, -1, 0, 0, r);
}

// The slot's answer for a call that needs a mounted card.
s32 MountedAnswer(Slot& s)
{
    // Unlike FileCallAnswer this ignores mountState, so CARDFormat and CARDUnmount work on a card
    // that is BROKEN or has the wrong encoding.
    s32 r = SlotAnswer(s);
    return r == CARD_RESULT_READY && !s.mounted ? CARD_RESULT_NO_CARD : r;
}

} // namespace

s32 CARDCheck(s32 chan)
{
    return ChannelCall("CARDCheck", chan, [](Slot& s) {
        s32 r = FileCallAnswer(s);
        // Checks the card in memory, not its host file.
        return r == CARD_RESULT_READY && !s.image.Check() ? CARD_RESULT_BROKEN : r;
    });
}

s32 CARDUnmount(s32 chan)
{
    return ChannelCall("CARDUnmount", chan, [chan](Slot& s) {
        s32 r = MountedAnswer(s);
        if (r == CARD_RESULT_READY) {
            // A clean card is not rewritten. The commit's result becomes the answer, but the slot
            // ends unmounted either way, and the detach callback is not posted for an unmount the
            // caller asked for.
            if (s.dirty)
                r = Commit(chan, s);
            s.mounted = false;
            s.dirty = false;
        }
        return r;
    });
}

s32 CARDFormat(s32 chan)
{
    return ChannelCall("CARDFormat", chan, [chan](Slot& s) {
        s32 r = MountedAnswer(s);
        if (r == CARD_RESULT_READY) {
            // The card keeps its size and takes the console's present encoding, which is what
            // clears an ENCODING state.
            s.image.Format(s.image.SectorCount(), OSGetFontEncode());
            s.broken = false;
            s.mountState = CARD_RESULT_READY;
            // Formatting is written out at once instead of waiting for the unmount, so the damaged
            // or foreign image on the host is replaced here.
            r = Commit(chan, s);
        }
        return r;
    });
}

s32 CARDFreeBlocks(s32 chan, s32* bytesNotUsed, s32* filesNotUsed)
{
    return ChannelCall("CARDFreeBlocks", chan, [&](Slot& s) {
        s32 r = FileCallAnswer(s);
        if (r == CARD_RESULT_READY) {
            // At most 4091 sectors can be free, about 32 MiB, so the byte count fits in s32.
            if (bytesNotUsed)
                *bytesNotUsed = s32(s.image.FreeSectors() * u32(CARD_SECTOR_SIZE));
            if (filesNotUsed)
                *filesNotUsed = s.image.FreeEntries();
        }
        return r;
    });
}

s32 CARDOpen(s32 chan, const char* fileName, CARDFileInfo* fileInfo)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    // Bad arguments are answered before the slot is asked, so they use up no busy call.
    if (!ValidChannel(chan) || !fileName || !fileInfo)
        return Record(c, "CARDOpen", chan, fileName, -1, 0, 0, CARD_RESULT_FATAL);
    Slot& s = c.slots[chan];
    s32 r = FileCallAnswer(s);
    s32 fileNo = -1;
    if (r == CARD_RESULT_READY && std::strlen(fileName) > size_t(CARD_FILENAME_MAX))
        r = CARD_RESULT_NAME_TOO_LONG;
    // Each check runs only while the answer is still READY, so the first failure decides. fileNo
    // stays -1 in the log unless the search was reached and succeeded.
    if (r == CARD_RESULT_READY && (fileNo = s.image.Find(fileName)) < 0)
        r = CARD_RESULT_NO_FILE;
    if (r == CARD_RESULT_READY)
        FillInfo(fileInfo, chan, fileNo, s.image.Entry(fileNo));
    return Record(c, "CARDOpen", chan, fileName, fileNo, 0, 0, r);
}

s32 CARDClose(CARDFileInfo* fileInfo)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!fileInfo || !ValidChannel(fileInfo->chan))
        return Record(c, "CARDClose", fileInfo ? fileInfo->chan : -1, nullptr, -1, 0, 0, CARD_RESULT_FATAL);
    // Open files are not tracked, so there is nothing to release and the mount is not consulted.
    // The slot's answer still counts, and a BUSY close uses up one busy call like the others.
    s32 r = SlotAnswer(c.slots[fileInfo->chan]);
    return Record(c, "CARDClose", fileInfo->chan, nullptr, fileInfo->fileNo, 0, 0, r);
}

s32 CARDCreate(s32 chan, const char* fileName, u32 size, CARDFileInfo* fileInfo)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!ValidChannel(chan) || !fileName || !fileInfo)
        return Record(c, "CARDCreate", chan, fileName, -1, 0, s32(size), CARD_RESULT_FATAL);
#ifndef NDEBUG
    if (size % CARD_SECTOR_SIZE != 0)
        SubFatal("CARDCreate: size %u must be a multiple of %d", size, CARD_SECTOR_SIZE);
#endif
    Slot& s = c.slots[chan];
    s32 r = FileCallAnswer(s);
    s32 fileNo = -1;
    size_t nameLength = std::strlen(fileName);
    if (r == CARD_RESULT_READY && nameLength > size_t(CARD_FILENAME_MAX))
        r = CARD_RESULT_NAME_TOO_LONG;
    // Release builds skip the stop above, so a size that is not a whole number of sectors is
    // refused here. An empty name is refused because Check treats a used entry without a name as
    // damage.
    if (r == CARD_RESULT_READY && (nameLength == 0 || size == 0 || size % CARD_SECTOR_SIZE != 0))
        r = CARD_RESULT_FATAL;
    if (r == CARD_RESULT_READY && s.image.Find(fileName) >= 0)
        r = CARD_RESULT_EXIST;
    if (r == CARD_RESULT_READY && (fileNo = s.image.FreeEntry()) < 0)
        r = CARD_RESULT_NOENT;
    u32 sectors = size / CARD_SECTOR_SIZE;
    // The count is compared before it is narrowed to u16: 65537 sectors would otherwise become 1.
    // Allocate is the first step that changes the card and stands last, so a refused create leaves
    // the card as it was.
    if (r == CARD_RESULT_READY && (sectors > s.image.FreeSectors() || !s.image.Allocate(fileNo, u16(sectors))))
        r = CARD_RESULT_INSSPACE;
    if (r == CARD_RESULT_READY) {
        SubCardEntry& e = s.image.Entry(fileNo);
        // Allocate fills in the chain and the length but not this flag; without it the sectors
        // would belong to no file and Check would fail.
        e.used = true;
        // Clearing first gives the zero padding that name comparison and the image format rely on.
        // A 32-byte name fills the field and leaves no terminator.
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, fileName, nameLength);
        s.dirty = true;
        FillInfo(fileInfo, chan, fileNo, e);
    }
    return Record(c, "CARDCreate", chan, fileName, fileNo, 0, s32(size), r);
}

s32 CARDDelete(s32 chan, const char* fileName)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!ValidChannel(chan) || !fileName)
        return Record(c, "CARDDelete", chan, fileName, -1, 0, 0, CARD_RESULT_FATAL);
    Slot& s = c.slots[chan];
    s32 r = FileCallAnswer(s);
    s32 fileNo = -1;
    if (r == CARD_RESULT_READY && std::strlen(fileName) > size_t(CARD_FILENAME_MAX))
        r = CARD_RESULT_NAME_TOO_LONG;
    if (r == CARD_RESULT_READY && (fileNo = s.image.Find(fileName)) < 0)
        r = CARD_RESULT_NO_FILE;
    // The deletion is in memory until the next commit. A CARDFileInfo still naming this entry gets
    // NO_FILE from TransferAnswer while the entry is unused.
    if (r == CARD_RESULT_READY) {
        s.image.Release(fileNo);
        s.dirty = true;
    }
    return Record(c, "CARDDelete", chan, fileName, fileNo, 0, 0, r);
}

namespace {

// Shared by CARDRead and CARDWrite: the slot's answer, then the file, then the range.
s32 TransferAnswer(Cards& c, const CARDFileInfo* info, s32 length, s32 offset, const SubCardEntry** entry)
{
    if (!ValidChannel(info->chan))
        return CARD_RESULT_FATAL;
    Slot& s = c.slots[info->chan];
    s32 r = FileCallAnswer(s);
    if (r != CARD_RESULT_READY)
        return r;
    // The file number comes from the caller's structure, so its range is checked before it indexes
    // the directory.
    if (info->fileNo < 0 || info->fileNo >= CARD_MAX_FILE || !s.image.Entry(info->fileNo).used)
        return CARD_RESULT_NO_FILE;
    if (length < 0 || offset < 0)
        return CARD_RESULT_FATAL;
    const SubCardEntry& e = s.image.Entry(info->fileNo);
    // The sum is taken in 64 bits because two large s32 values could overflow. In an 8192-byte
    // file, offset 7680 with length 1024 ends at 8704 and answers LIMIT, while offset 8192 with
    // length 0 is allowed. The directory's length is used, not the one in the caller's structure.
    if (u64(offset) + u64(length) > e.length)
        return CARD_RESULT_LIMIT;
    *entry = &e;
    return CARD_RESULT_READY;
}

} // namespace

s32 CARDRead(CARDFileInfo* fileInfo, void* buf, s32 length, s32 offset)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!fileInfo || !buf)
        return Record(c, "CARDRead", -1, nullptr, -1, offset, length, CARD_RESULT_FATAL);
    // Runs before the slot is asked, so in a debug build a misaligned call stops the program even
    // when no card is present.
    CheckTransfer("CARDRead", buf, length, offset, CARD_READ_SIZE, true);
    const SubCardEntry* e = nullptr;
    s32 r = TransferAnswer(c, fileInfo, length, offset, &e);
    if (r == CARD_RESULT_READY)
        c.slots[fileInfo->chan].image.ReadFile(fileInfo->fileNo, u32(offset), u32(length), buf);
    return Record(c, "CARDRead", fileInfo->chan, nullptr, fileInfo->fileNo, offset, length, r);
}

s32 CARDWrite(CARDFileInfo* fileInfo, const void* buf, s32 length, s32 offset)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!fileInfo || !buf)
        return Record(c, "CARDWrite", -1, nullptr, -1, offset, length, CARD_RESULT_FATAL);
    CheckTransfer("CARDWrite", buf, length, offset, CARD_SECTOR_SIZE, false);
    const SubCardEntry* e = nullptr;
    s32 r = TransferAnswer(c, fileInfo, length, offset, &e);
    if (r == CARD_RESULT_READY) {
        Slot& s = c.slots[fileInfo->chan];
        // The range was checked by TransferAnswer, which WriteFile needs since it does no checking
        // of its own.
        s.image.WriteFile(fileInfo->fileNo, u32(offset), u32(length), buf);
        s.dirty = true;
    }
    return Record(c, "CARDWrite", fileInfo->chan, nullptr, fileInfo->fileNo, offset, length, r);
}

namespace {

// The answer for a call on a directory entry: the mounted card's answer, then NO_FILE for an unused entry.
s32 EntryAnswer(Slot& s, s32 fileNo)
{
    s32 r = FileCallAnswer(s);
    // Entry does no bounds check, so callers must have checked fileNo first, as CARDGetStatus and
    // CARDSetStatus do.
    return r == CARD_RESULT_READY && !s.image.Entry(fileNo).used ? CARD_RESULT_NO_FILE : r;
}

} // namespace

s32 CARDGetStatus(s32 chan, s32 fileNo, CARDStat* stat)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!ValidChannel(chan) || !stat || fileNo < 0 || fileNo >= CARD_MAX_FILE)
        return Record(c, "CARDGetStatus", chan, nullptr, fileNo, 0, 0, CARD_RESULT_FATAL);
    Slot& s = c.slots[chan];
    s32 r = EntryAnswer(s, fileNo);
    if (r == CARD_RESULT_READY) {
        const SubCardEntry& e = s.image.Entry(fileNo);
        // Fields of CARDStat not filled below read as zero.
        std::memset(stat, 0, sizeof *stat);
        // All 32 bytes are copied, so a name of full length arrives without a terminator.
        std::memcpy(stat->fileName, e.name, CARD_FILENAME_MAX);
        stat->length = e.length;
        stat->bannerFormat = e.bannerFormat;
        stat->iconAddr = e.iconAddr;
        stat->iconFormat = e.iconFormat;
        stat->iconSpeed = e.iconSpeed;
        stat->commentAddr = e.commentAddr;
    }
    return Record(c, "CARDGetStatus", chan, nullptr, fileNo, 0, 0, r);
}

s32 CARDSetStatus(s32 chan, s32 fileNo, const CARDStat* stat)
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    if (!ValidChannel(chan) || !stat || fileNo < 0 || fileNo >= CARD_MAX_FILE)
        return Record(c, "CARDSetStatus", chan, nullptr, fileNo, 0, 0, CARD_RESULT_FATAL);
    Slot& s = c.slots[chan];
    s32 r = EntryAnswer(s, fileNo);
    if (r == CARD_RESULT_READY) {
        SubCardEntry& e = s.image.Entry(fileNo);
        // The name and the length in stat are ignored; only the banner, icon and comment fields
        // can be changed this way.
        e.bannerFormat = stat->bannerFormat;
        e.iconAddr = stat->iconAddr;
        e.iconFormat = stat->iconFormat;
        e.iconSpeed = stat->iconSpeed;
        e.commentAddr = stat->commentAddr;
        s.dirty = true;
    }
    return Record(c, "CARDSetStatus", chan, nullptr, fileNo, 0, 0, r);
}

void SubFlushCards()
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    for (s32 chan = 0; chan < CARD_NUM_CHANS; ++chan) {
        Slot& s = c.slots[chan];
        // The cards stay mounted. A successful Commit clears dirty, so a second flush writes
        // nothing, and a failure on one slot does not stop the other slots from being written.
        if (s.mounted && s.dirty)
            Commit(chan, s);
    }
}

// ---- Test hooks ----------------------------------------------------------------------------------------

void SubCardSetDevice(s32 chan, SubCardDevice device)
{
    if (!ValidChannel(chan))
        return;
    Cards& c = TheCards();
    CARDCallback detach = nullptr;
    {
        SubHostLock g(c.lock);
        Slot& s = c.slots[chan];
        // Setting the same device again counts as no change: the card stays mounted and no
        // callback is posted.
        if (s.device == device)
            return;
        s.device = device;
        if (s.mounted) {
            // What was written before the card left the slot is on the card.
            if (s.dirty)
                Commit(chan, s);
            s.mounted = false;
            s.dirty = false;
            // The callback is picked up under the lock but posted after it is released, so it can
            // make card calls without waiting on a lock this function still holds.
            detach = s.detach;
        }
    }
    if (detach)
        SubPostInterrupt([detach, chan]() { detach(chan, CARD_RESULT_NO_CARD); });
}

namespace {

// Runs a test hook's change on one slot under the cards' lock; an invalid channel changes nothing.
template <typename Change> void ChangeSlot(s32 chan, Change change)
{
    if (!ValidChannel(chan))
        return;
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    change(c.slots[chan]);
}

} // namespace

// The mark is read at mount time, so setting it on a mounted card has no effect until the next
// mount; CARDFormat clears it.
void SubCardSetBroken(s32 chan, bool broken) { ChangeSlot(chan, [&](Slot& s) { s.broken = broken; }); }
void SubCardSetBusy(s32 chan, u32 calls) { ChangeSlot(chan, [&](Slot& s) { s.busyCalls = calls; }); }
void SubCardSetBlankSectors(s32 chan, u32 sectors) { ChangeSlot(chan, [&](Slot& s) { s.blankSectors = sectors; }); }

bool SubCardSetEncoding(s32 chan, u16 encoding)
{
    if (!ValidChannel(chan))
        return false;
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    Slot& s = c.slots[chan];
    // LoadImage overwrites the slot's image, which would destroy the unsaved contents of a mounted
    // card.
    if (s.mounted)
        SubFatal("SubCardSetEncoding: unmount slot %d first", chan);
    u32 sectors;
    // A slot without an image file counts as sound, so this then creates a blank card with the
    // given encoding. A damaged card is left alone.
    if (LoadImage(chan, s, &sectors) != Loaded::Sound)
        return false;
    s.image.SetEncoding(encoding);
    // The slot stays unmounted; the next CARDMount reads the new encoding from the file and
    // compares it with the console's.
    return Commit(chan, s) == CARD_RESULT_READY;
}

std::vector<SubCardCall> SubCardCallLog()
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    // Returns a copy made under the lock, so the caller can walk it while further calls are
    // recorded.
    return c.log;
}

void SubCardClearCallLog()
{
    Cards& c = TheCards();
    SubHostLock g(c.lock);
    c.log.clear();
}

std::string SubCardImagePath(s32 chan)
{
    return SlotPath(chan);
}
