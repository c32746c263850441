// The sample disc's recorded input (see sample_input.h).
#include "sample_input.h"

#include <sstream>

#include "sample_resources.h"
#include "sub_padlog.h"

namespace sampledisc {

namespace {

// Reads a recording's text rows into InputRow values and plays them out as a pad log with one
// record a frame. ReadInputSource checks each row, using ButtonBits and StickValues for its
// fields, and moves the rows after the arrival mark later. InputPadLog walks the rows once with a
// single index, so it needs them in the ascending frame order the reader enforces.
bool ButtonBits(const std::string& text, u16* out)
{
    static const std::pair<const char*, u16> kNames[] = {
        {"A", PAD_BUTTON_A},       {"B", PAD_BUTTON_B},         {"X", PAD_BUTTON_X},
        {"Y", PAD_BUTTON_Y},       {"START", PAD_BUTTON_START}, {"L", PAD_TRIGGER_L},
        {"R", PAD_TRIGGER_R},      {"Z", PAD_TRIGGER_Z},        {"UP", PAD_BUTTON_UP},
        {"DOWN", PAD_BUTTON_DOWN}, {"LEFT", PAD_BUTTON_LEFT},   {"RIGHT", PAD_BUTTON_RIGHT}};
    *out = 0;
    if (text == "none")
        return true;
    // std::getline yields no empty last piece, so "A+" would otherwise pass as "A". An empty name
    // elsewhere, as in "A++B", matches no word in the loop and fails there.
    if (text.empty() || text.back() == '+')
        return false;   // a name after every '+'
    std::stringstream split(text);
    std::string name;
    bool any = false;
    while (std::getline(split, name, '+')) {
        bool known = false;
        for (const auto& [word, bit] : kNames)
            if (name == word) {
                *out |= bit;
                known = true;
            }
        if (!known)
            return false;
        any = true;
    }
    return any;
}

// "X,Y": the main stick in the pad's own units.
bool StickValues(const std::string& text, s8* x, s8* y)
{
    const size_t comma = text.find(',');
    long long vx = 0, vy = 0;
    // Both halves must parse before either output is written, so a bad stick leaves `x` and `y` as
    // they were.
    if (comma == std::string::npos || !ParseWhole(text.substr(0, comma), 10, -128, 127, &vx) ||
        !ParseWhole(text.substr(comma + 1), 10, -128, 127, &vy))
        return false;
    *x = s8(vx);
    *y = s8(vy);
    return true;
}

} // namespace

bool ReadInputSource(const std::string& path, std::vector<InputRow>* rows, std::string* problem)
{
    u32  shift = 0;          // kArrivalShotFrames once the arrival mark has been read
    bool marked = false;
    u32  lastWritten = 0;    // the last row's frame as the file gives it
    return ReadSourceFields(path, problem, [&](const std::vector<std::string>& f, const std::string& where) {
        if (f.size() == 1 && f[0] == kArrivalMark) {
            if (marked) {
                *problem = where + "a second \"" + kArrivalMark + "\" row";
                return false;
            }
            // The mark adds no row and leaves `lastWritten` alone; it only changes the shift of
            // the rows that follow.
            marked = true;
            shift = kArrivalShotFrames;
            return true;
        }
        long long frame = 0, port = 0;
        InputRow row;
        // The field count comes first because the later tests index into `f`. A row of three
        // fields keeps the centred stick of a fresh InputRow.
        if ((f.size() != 3 && f.size() != 4) || !ParseWhole(f[0], 0, 1, 1000000, &frame) ||
            !ParseWhole(f[1], 0, 0, 3, &port) || !ButtonBits(f[2], &row.buttons) ||
            (f.size() == 4 && !StickValues(f[3], &row.stickX, &row.stickY))) {
            *problem = where + "not \"FRAME (from 1)<tab>PORT (0 to 3)<tab>BUTTONS (A B X Y START L R Z UP DOWN "
                               "LEFT RIGHT joined by '+', or none)[<tab>STICK (X,Y, each -128 to 127)]\", "
                               "nor \"arrival\" alone";
            return false;
        }
        // Compares frames as written, not as shifted: after the mark, 600 is stored as 1051, and a
        // following 610 would wrongly seem to fall against that. Equal frames pass, so two ports
        // can change at once.
        if (!rows->empty() && u32(frame) < lastWritten) {
            *problem = where + "the frames must not fall";
            return false;
        }
        lastWritten = u32(frame);
        row.frame = u32(frame) + shift;
        row.port = u32(port);
        rows->push_back(row);
        return true;
    });
}

std::vector<u8> InputPadLog(const std::vector<InputRow>& rows)
{
    SubPadRead read{};
    for (PADStatus& port : read.port)
        port.err = PAD_ERR_NO_CONTROLLER;
    for (const InputRow& row : rows)
        read.port[row.port].err = PAD_ERR_NONE;
    std::vector<u8> out;
    SubPadLogWriteHeader(out);
    // The last row has the highest frame because the rows ascend. With no rows this is 0, and the
    // log is the header alone.
    const u32 last = rows.empty() ? 0 : rows.back().frame;
    size_t next = 0;
    for (u32 frame = 1; frame <= last; ++frame) {
        // Applies every row of this frame before the record is written; of two rows for one port
        // the later wins. A frame of 0 or one out of order would never match and would hold up all
        // rows behind it.
        for (; next < rows.size() && rows[next].frame == frame; ++next) {
            PADStatus& port = read.port[rows[next].port];
            port.button = rows[next].buttons;
            port.stickX = rows[next].stickX;
            port.stickY = rows[next].stickY;
            port.triggerL = (port.button & PAD_TRIGGER_L) ? 255 : 0;
            port.triggerR = (port.button & PAD_TRIGGER_R) ? 255 : 0;
        }
        // `read` is not reset between frames, which is what holds a button down: A at frame 1 and
        // "none" at frame 4 give four records, the first three with A.
        SubPadLogWriteRecord(read, out);
    }
    return out;
}

} // namespace sampledisc
