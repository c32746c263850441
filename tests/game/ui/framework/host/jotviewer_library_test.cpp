// The player's script library under the game's own UI host: a root movie served from the "flashes" set runs
// its first frame's script through the host's callback table, whose answers are the game's (the calendar left
// as the player put it, a 640 x 448 stage, byte counts 0, LoadVars requests taken and nothing sent, the fixed
// texts of a variable load), and its trace lines reach the log.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Jot.h"
#include "data/e_rflash.h"
#include "data_bytes.h"
#include "heap_test_support.h"
#include "jot_movie_source.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"
#include "text/e_log.h"
#include "ui/base/uiframework.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"

namespace jotviewer_library_test {

class LibraryUnderTheHost : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        heaptest::GiveHeap(EHeap::GetJotHeap(), 1u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 1u << 20);
        ERFlash::InstallReader();
        gFlashSet.Init("flashes");
        JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
        UIInstallFramework();
    }
    void TearDown() override
    {
        ELogSetFileOutput(nullptr, nullptr);
        JotViewer::Destroy();
        UIDeleteLists();
        UIDeleteLocalizableHandlers();
        UIFrameworkHooks() = UIFramework{};
        gFlashSet.Shutdown();
    }

    // Makes the movie resident as the root movie's package.
    void ServeRoot(const std::string& text)
    {
        std::string problem;
        ASSERT_TRUE(jotsource::Parse(text, &parsed, &problem)) << problem;
        files = jotsource::WriteMovie(parsed.source);
        const u32 id = EResourceNameToId("q7x_root");
        streamtest::ByteStream stream(datatest::FlashFile(datatest::BigArchive(
            {{"q7x_root.jot", files.image}, {"q7x_root.const", files.constFile},
             {"q7x_root.geo", jotsource::Geometry(parsed.source)}})));
        EResource* flash = gFlashSet.Create(&stream, stream.GetSize(), id);
        ASSERT_NE(flash, nullptr);
        gFlashSet.AddResource(flash, id);
    }

    jotsource::Parsed    parsed;
    jotmovie::MovieFiles files;
};

// The script's lines: each traces one value.
const char* const kScript = R"(
      push "Date: "
      push 0
      push 7 8 9 4 6 2010 6 "Date"
      newObject
      push "toString"
      callMethod
      stringAdd
      trace
      push "Date now: "
      push 0
      push 0 "Date"
      newObject
      push "getFullYear"
      callMethod
      stringAdd
      trace
      push "Stage: "
      push "Stage"
      getVariable
      push "width"
      getMember
      stringAdd
      push "x"
      stringAdd
      push "Stage"
      getVariable
      push "height"
      getMember
      stringAdd
      trace
      push "lv" 0 "LoadVars"
      newObject
      setVariable
      push "lv"
      getVariable
      push "n" 5
      setMember
      push "send: "
      push "u" 1
      push "lv"
      getVariable
      push "send"
      callMethod
      stringAdd
      push " bytes: "
      stringAdd
      push 0
      push "lv"
      getVariable
      push "getBytesTotal"
      callMethod
      stringAdd
      trace
      push "t" 0 "LoadVars"
      newObject
      setVariable
      push "t"
      getVariable
      push "u" 2
      push "lv"
      getVariable
      push "sendAndLoad"
      callMethod
      pop
      push "sendAndLoad: ["
      push 0
      push "t"
      getVariable
      push "toString"
      callMethod
      stringAdd
      push "]"
      stringAdd
      trace
      push "x" 1
      push "lv"
      getVariable
      push "load"
      callMethod
      pop
      push "load: "
      push "lv"
      getVariable
      push "game"
      getMember
      stringAdd
      trace
      push "c" "card" 1 "Color"
      newObject
      setVariable
      push 3368652 1
      push "c"
      getVariable
      push "setRGB"
      callMethod
      pop
      push "Color: "
      push 0
      push "c"
      getVariable
      push "getRGB"
      callMethod
      stringAdd
      trace
      push "Error: "
      push "boom" 1 "Error"
      newObject
      push "message"
      getMember
      stringAdd
      trace
      push "extern"
      getVariable
      push "q7x_root_ready" 1
      setMember
      stop
)";

TEST_F(LibraryUnderTheHost, ScriptsReadTheGamesAnswers)
{
    ServeRoot(std::string("stage 640 448 30 0xFF000000\nshape box\n  fill 0xFF808080 0 0 10 0 10 10 0 10\nend\n"
                          "sprite card\n  frame\n    place 1 box\n  end\nend\n"
                          "movie\n  frame\n    place 1 card name card\n    actions\n") +
              kScript + "    end\n  end\nend\n");
    static std::string sLogged;
    sLogged.clear();
    ELogSetFileOutput([](const char* text, u32 length, void*) { sLogged.append(text, length); }, nullptr);
    JotViewer* host = UIFrameworkCalls().startHost();
    ASSERT_NE(host, nullptr);
    host->LoadRootMovie("q7x_root", 1);   // waits for the script's ready signal
    ELogSetFileOutput(nullptr, nullptr);
    std::vector<std::string> traces;
    std::istringstream lines(sLogged);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("JotTrace: ", 0) == 0)
            traces.push_back(line.substr(10));
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "Date: Sun Jly 4 09:08:07 GMT+0000 2010",
                          "Date now: 0",   // the game's calendar writes nothing: the records stay zero
                          "Stage: 640x448",
                          "send: true bytes: 0",
                          "sendAndLoad: []",   // the empty answer loads nothing
                          "load: kins",        // the game's query text
                          "Color: 3368652",
                          "Error: boom",
                      }))
        << sLogged;
    host->UnloadRootMovie();
}

}   // namespace jotviewer_library_test
