// The "cmdProc" commands as the root movie receives them, through the host's movie-function call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "heap_test_support.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/host/jotviewer.h"

namespace {

// One "cmdProc" call: the function and its texts.
struct Call {
    std::string              function;
    std::vector<std::string> args;
    bool operator==(const Call&) const = default;
};
// Global because the recorder in `SetUp` is a lambda without captures, as a plain function pointer
// needs, and so cannot reach the fixture's members.
std::vector<Call> gCalls;

// Stands in for the movie player: the host's `callFunction` entry is replaced by a recorder, so a
// command travels from the builder through the host into `gCalls`, where tests compare it whole.
// The previous entries and the screen name source are process-wide state, which `TearDown` puts
// back or clears.
class CommandTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        mSaved = JotViewer::GetPlayerEntries();
        JotPlayerEntries entries = {};
        entries.callFunction = [](const char* name, char*, const char*, u32 count, const char* const* args) {
            // The texts are copied into strings here, so the later comparisons do not depend on
            // how long the sender keeps its buffers.
            gCalls.push_back({name, std::vector<std::string>(args, args + count)});
        };
        JotViewer::SetPlayerEntries(entries);
        mHost = JotViewer::Create();
        // No movie is really loaded; the flag is raised by hand because the host passes no
        // commands on without it.
        mHost->movieLoaded = 1;
        gCalls.clear();
        JotCommandBuilder::SetScreenNameSource(&Names);
    }
    void TearDown() override
    {
        JotCommandBuilder::SetScreenNameSource(nullptr);
        // Lowered before `Destroy`, since the flag was set with no movie behind it.
        mHost->movieLoaded = 0;
        JotViewer::Destroy();
        JotViewer::SetPlayerEntries(mSaved);
    }
    // The screen table's names as the screen manager answers them: 51 "1CXM", 68 "FAM", 27 none.
    static bool Names(s32 id, char* out, u32 capacity)
    {
        // An unknown id returns false and leaves `out` untouched, which is how a screen without a
        // name is reported.
        const char* name = id == 51 ? "1CXM" : id == 68 ? "FAM" : nullptr;
        if (!name)
            return false;
        std::strncpy(out, name, capacity - 1);
        // `strncpy` writes no terminator when the name fills the space it is given, so the last
        // byte is set here. `capacity` must be at least 1.
        out[capacity - 1] = 0;
        return true;
    }
    static Call Reflow(const std::string& text) { return {"cmdProc", {"Reflow", text}}; }

    JotViewer*       mHost = nullptr;
    JotPlayerEntries mSaved{};
};

TEST_F(CommandTest, ComposedReflowsSendTheirTags)
{
    // One builder composes both commands, so the second text also shows that nothing of the first
    // is left in the buffer.
    JotCommandBuilder builder;
    builder.BeginReflow();
    builder.AddId("O2T_Music_Vol_Text", 1);
    // The upper 24 bits are the colour and the low byte is the alpha: 0x00FF00FF gives 0x00ff00
    // and 255, which is written as 100.
    builder.SetColorAlpha(0x00FF00FF);
    builder.EndReflow();
    builder.BeginReflow();
    builder.AddId("MDI_title", 0);
    builder.SetX(24);
    builder.SetVisible(true);
    builder.EndReflow();
    EXPECT_EQ(gCalls, (std::vector<Call>{
                          Reflow("<reflow><id>1O2T_Music_Vol_Text</id><clr>0x00ff00</clr><alpha>100</alpha></reflow>"),
                          Reflow("<reflow><id>0MDI_title</id><x>24</x><vis>1</vis></reflow>"),
                      }));
    EXPECT_FALSE(builder.IsOpen());
}

TEST_F(CommandTest, EachSetterWritesItsTag)
{
    struct Case {
        const char* what;
        void (*set)(JotCommandBuilder&);
        const char* tags;
    };
    // The expected texts fix each number's form. Scales become percentages with six decimals (0.75
    // gives 75.000000) and rotations keep one decimal. Alpha goes from 0..255 to a whole
    // percentage: 51 * 100 / 255 is 20, and 200 gives 78.4, written as 78. Colours are padded to
    // six hex digits. For ids, a digit already in front wins over the digit passed: "1ACT_item3"
    // with 0 stays as it is.
    const Case cases[] = {
        {"x", [](JotCommandBuilder& b) { b.SetX(-3); }, "<x>-3</x>"},
        {"y", [](JotCommandBuilder& b) { b.SetY(7); }, "<y>7</y>"},
        {"z", [](JotCommandBuilder& b) { b.SetZ(2); }, "<z>2</z>"},
        {"height", [](JotCommandBuilder& b) { b.SetHeight(40); }, "<h>40</h>"},
        {"width", [](JotCommandBuilder& b) { b.SetWidth(300); }, "<w>300</w>"},
        {"x scale", [](JotCommandBuilder& b) { b.SetXScale(0.75f); }, "<xs>75.000000</xs>"},
        {"y scale", [](JotCommandBuilder& b) { b.SetYScale(1.5f); }, "<ys>150.000000</ys>"},
        {"rotation 90", [](JotCommandBuilder& b) { b.SetRotation(90.0f); }, "<rot>90.0</rot>"},
        {"rotation 45", [](JotCommandBuilder& b) { b.SetRotation(45.0f); }, "<rot>45.0</rot>"},
        {"hidden", [](JotCommandBuilder& b) { b.SetVisible(false); }, "<vis>0</vis>"},
        {"alpha 51", [](JotCommandBuilder& b) { b.SetAlpha(51); }, "<alpha>20</alpha>"},
        {"alpha 200", [](JotCommandBuilder& b) { b.SetAlpha(200); }, "<alpha>78</alpha>"},
        {"alpha 128", [](JotCommandBuilder& b) { b.SetAlpha(128); }, "<alpha>50</alpha>"},
        {"alpha 255", [](JotCommandBuilder& b) { b.SetAlpha(255); }, "<alpha>100</alpha>"},
        {"text", [](JotCommandBuilder& b) { b.SetStringVar("uidb:s:Name"); }, "<strvar>uidb:s:Name</strvar>"},
        {"colour", [](JotCommandBuilder& b) { b.SetColor(0xAB0102); }, "<clr>0xab0102</clr>"},
        {"colour, top byte dropped", [](JotCommandBuilder& b) { b.SetColor(0xFF000A0B); }, "<clr>0x000a0b</clr>"},
        {"colour and alpha", [](JotCommandBuilder& b) { b.SetColorAlpha(0x123456FF); },
         "<clr>0x123456</clr><alpha>100</alpha>"},
        {"font", [](JotCommandBuilder& b) { b.SetFont(3); }, "<fnt>3</fnt>"},
        {"animation", [](JotCommandBuilder& b) { b.SetMovieAnimation("show"); }, "<swfAnim>show</swfAnim>"},
        {"movie file", [](JotCommandBuilder& b) { b.SetMovieFunction("pic.swf"); }, "<swffn>pic.swf</swffn>"},
        {"id with digit", [](JotCommandBuilder& b) { b.AddId("1ACT_item3", 0); }, "<id>1ACT_item3</id>"},
        {"id without digit", [](JotCommandBuilder& b) { b.AddId("ACT_item3", 1); }, "<id>1ACT_item3</id>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        // A fresh builder and an emptied record for each case keep one setter's output out of the
        // next one's comparison.
        JotCommandBuilder builder;
        builder.BeginReflow();
        c.set(builder);
        builder.EndReflow();
        EXPECT_EQ(gCalls, (std::vector<Call>{Reflow(std::string("<reflow>") + c.tags + "</reflow>")}));
    }
}

TEST_F(CommandTest, TweensFrameTheIdDurationMethodAndCallback)
{
    JotCommandBuilder builder;
    // The last argument is the digit put before both the id and the callback when they lack one:
    // "MDI" becomes "0MDI" and the callback "0MDI_show_callback".
    builder.BeginTween("MDI", 250, 0, "MDI_show_callback", 0);
    builder.SetAlpha(255);
    builder.EndTween();
    // Both names here already start with a digit, so the 0 passed is not added. A tween with no
    // setters is still sent, with its four framing tags.
    builder.BeginTween("1G2D", 100, 2, "1G2D_done", 0);
    builder.EndTween();
    EXPECT_EQ(gCalls, (std::vector<Call>{
                          {"cmdProc",
                           {"Tween", "<tween><id>0MDI</id><dur>250</dur><method>0</method><cb>0MDI_show_callback</cb>"
                                     "<alpha>100</alpha></tween>"}},
                          {"cmdProc",
                           {"Tween", "<tween><id>1G2D</id><dur>100</dur><method>2</method><cb>1G2D_done</cb></tween>"}},
                      }));
}

// Unlike `AddId`, these put the digit in front even when the name already starts with one:
// "1ACT_item3" with 1 becomes "11ACT_item3". Each call opens, fills and sends its own reflow, so
// the builder must be idle before it and is idle again after it.
TEST_F(CommandTest, OneShotsAlwaysAddTheDigit)
{
    struct Case {
        const char* what;
        void (*send)(JotCommandBuilder&);
        const char* text;
    };
    // The argument order matters for the size: the height comes before the width, so 20 and 30
    // give h 20 and w 30. For the colour, the low byte 0x80 is alpha 128, written as 50.
    const Case cases[] = {
        {"position", [](JotCommandBuilder& b) { b.ReflowPosition("1ACT_item3", 12, -7, 1); },
         "<reflow><id>11ACT_item3</id><x>12</x><y>-7</y></reflow>"},
        {"size", [](JotCommandBuilder& b) { b.ReflowSize("MDI", 20, 30, 0); },
         "<reflow><id>0MDI</id><h>20</h><w>30</w></reflow>"},
        {"depth", [](JotCommandBuilder& b) { b.ReflowDepth("MDI", 4, 1); }, "<reflow><id>1MDI</id><z>4</z></reflow>"},
        {"visible", [](JotCommandBuilder& b) { b.ReflowVisible("MDI", 0, 0); },
         "<reflow><id>0MDI</id><vis>0</vis></reflow>"},
        {"alpha", [](JotCommandBuilder& b) { b.ReflowAlpha("MDI", 51, 0); },
         "<reflow><id>0MDI</id><alpha>20</alpha></reflow>"},
        {"text", [](JotCommandBuilder& b) { b.ReflowStringVar("MDI", "qd:Title", 0); },
         "<reflow><id>0MDI</id><strvar>qd:Title</strvar></reflow>"},
        {"colour", [](JotCommandBuilder& b) { b.ReflowColor("MDI", 0x12345680, 0); },
         "<reflow><id>0MDI</id><clr>0x123456</clr><alpha>50</alpha></reflow>"},
        {"font", [](JotCommandBuilder& b) { b.ReflowFont("MDI", 2, 0); }, "<reflow><id>0MDI</id><fnt>2</fnt></reflow>"},
        {"animation", [](JotCommandBuilder& b) { b.ReflowMovieAnimation("MDI", "hide", 0); },
         "<reflow><id>0MDI</id><swfAnim>hide</swfAnim></reflow>"},
        {"movie", [](JotCommandBuilder& b) { b.ReflowMovieFunction("MDI", "a.swf", 0); },
         "<reflow><id>0MDI</id><swffn>a.swf</swffn></reflow>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        JotCommandBuilder builder;
        c.send(builder);
        EXPECT_EQ(gCalls, (std::vector<Call>{Reflow(c.text)}));
        EXPECT_FALSE(builder.IsOpen());
    }
}

TEST_F(CommandTest, LongPiecesGrowTheBufferUntilTheyFit)
{
    JotCommandBuilder builder;
    builder.BeginReflow();
    EXPECT_EQ(builder.GetCapacity(), 4096u);
    const std::string piece(9000, 'p');
    builder.SetStringVar(piece.c_str());
    // The capacity grows by 4096 at a time until the piece fits. The two opening tags take 16
    // bytes, so 9016 are needed; 8192 is too small and 12288 is the next size.
    EXPECT_EQ(builder.GetCapacity(), 12288u) << "one 9000-byte piece: three steps";
    EXPECT_EQ(builder.GetLength(), std::strlen("<reflow><strvar>") + 9000 + std::strlen("</strvar>"));
    builder.EndReflow();
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].args[1], "<reflow><strvar>" + piece + "</strvar></reflow>") << "whole, not cut";

    // The new reflow starts from the small buffer again: had the 12288 bytes been kept, the
    // capacity checked below could not be 8192.
    builder.BeginReflow();
    const std::string hundred(100, 'h');
    for (int i = 0; i < 50; ++i)
        builder.SetMovieAnimation(hundred.c_str());
    // Each piece is 100 bytes with 19 bytes of tags, so fifty of them and the opening tag come to
    // 5958 bytes, past 4096 but within 8192.
    EXPECT_EQ(builder.GetCapacity(), 8192u) << "5000 bytes of pieces and their tags";

    // A one-shot whose text is longer than any fixed scratch buffer goes out whole too.
    gCalls.clear();
    // `builder` is still open at this point. Being open belongs to each builder, so it does not
    // hold back a one-shot sent by another.
    JotCommandBuilder other;
    const std::string name(700, 'n');
    other.ReflowStringVar("MDI", name.c_str(), 0);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].args[1], "<reflow><id>0MDI</id><strvar>" + name + "</strvar></reflow>");
}

TEST_F(CommandTest, OpenCommandsDropOneShotsAndFocusAndIdleOnesDropSetters)
{
    JotCommandBuilder builder;
    // A setter needs an open command to write into; without one it is dropped and is not kept for
    // the next command.
    builder.SetX(5);
    builder.EndReflow();
    builder.EndTween();
    EXPECT_TRUE(gCalls.empty()) << "idle: nothing";

    builder.BeginReflow();
    builder.ReflowPosition("MDI", 1, 2, 0);
    builder.SetFocus(68);
    builder.BeginTween("X", 1, 1, "cb", 0);   // ignored: its elements join the open reflow
    builder.SetX(5);
    EXPECT_TRUE(gCalls.empty());
    // Only the setter made it into the text: the position, the focus and the tween's id, duration,
    // method and callback are all absent, and the reflow still closes as a reflow.
    builder.EndReflow();
    EXPECT_EQ(gCalls, (std::vector<Call>{Reflow("<reflow><x>5</x></reflow>")}));

    JotCommandBuilder dropped;
    dropped.BeginReflow();
    dropped.SetX(1);
}   // destroyed open: freed unsent

TEST_F(CommandTest, FocusSendsTheScreensName)
{
    // A focus command goes out at once, without a begin or an end. The name comes from the
    // installed source and is sent as given, with no digit added; id 27 has no name there, so
    // nothing is sent for it.
    JotCommandBuilder builder;
    builder.SetFocus(68);
    builder.SetFocus(51);
    builder.SetFocus(27);
    EXPECT_EQ(gCalls, (std::vector<Call>{{"cmdProc", {"SetFocus", "FAM"}}, {"cmdProc", {"SetFocus", "1CXM"}}}));
    JotCommandBuilder::SetScreenNameSource(nullptr);
    // The record still holds the two earlier calls, so an unchanged count of 2 means this one sent
    // nothing.
    builder.SetFocus(68);
    EXPECT_EQ(gCalls.size(), 2u) << "no screen table: no names";
}

TEST_F(CommandTest, NothingIsSentWithoutARootMovie)
{
    mHost->movieLoaded = 0;
    JotCommandBuilder builder;
    builder.ReflowVisible("MDI", 1, 0);
    EXPECT_TRUE(gCalls.empty());
}

} // namespace
