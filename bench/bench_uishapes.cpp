// A front-end screen through the UI host: a movie of 40 solid shapes, 10 bitmap shapes, 20 marked-up text
// fields and one mask over the bitmaps, written from its source and served to the player as the disc serves
// it, updated and drawn each frame through the host and its shape drawing into a render-command recorder (a
// render list, deleted after the frame), beside the same triangles and the same state calls written straight
// into the same recorder. The text fields lay out and draw through the test font, which measures by counting
// and draws nothing, so their figure is the markup's and the host's own work.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Jot.h"
#include "bench.h"
#include "data/e_rflash.h"
#include "byte_builders.h"
#include "data_bytes.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_shaderpass.h"
#include "jot_movie_source.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "ui/base/uiframework.h"
#include "ui/framework/drawing/uishapedrawing.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/host/uihostinstall.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/text/uitextprovider.h"
#include "ui/framework/text/uitextrender.h"
#include "ui_test_font.h"

namespace bench_uishapes {

constexpr int kSolids = 40, kBitmaps = 10, kTexts = 20;

struct ScreenRect {
    int left, top, right, bottom;
};
ScreenRect SolidRect(int i) { return {16 + 48 * (i % 12), 20 + 30 * (i / 12), 56 + 48 * (i % 12), 44 + 30 * (i / 12)}; }
ScreenRect BitmapRect(int i) { return {16 + 60 * i, 150, 64 + 60 * i, 198}; }
ScreenRect TextRect(int i) { return {16 + 300 * (i % 2), 220 + 20 * (i / 2), 296 + 300 * (i % 2), 238 + 20 * (i / 2)}; }

std::string Fill(const ScreenRect& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom) + " " +
           std::to_string(r.left) + " " + std::to_string(r.bottom);
}

// The screen's source: the mask (depth 1) covers the bitmaps (depths 2 to 11); the solids and the text fields
// lie above them.
std::string ScreenSource()
{
    std::string s = "stage 640 448 30 0xFF203050\n";
    for (int i = 0; i < kSolids; ++i)
        s += "shape solid" + std::to_string(i) + "\n  fill 0xFF" + std::to_string(100000 + 7919 * i).substr(0, 6) +
             " " + Fill(SolidRect(i)) + "\nend\n";
    s += "bitmap picture 4 4\n";
    for (int row = 0; row < 4; ++row)
        s += "  row 0xFFFF0000 0xFF00FF00 0xFF0000FF 0xFF" + std::to_string(202020 + row * 101010) + "\n";
    s += "end\n";
    for (int i = 0; i < kBitmaps; ++i) {
        const ScreenRect r = BitmapRect(i);
        s += "shape tile" + std::to_string(i) + "\n  bitmapfill picture 0xFFFFFFFF " + std::to_string(r.left) + " " +
             std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom) + "\nend\n";
    }
    s += "shape window\n  fill 0xFFFFFFFF " + Fill({16, 150, 400, 174}) + "\nend\n";
    for (int i = 0; i < kTexts; ++i) {
        const ScreenRect r = TextRect(i);
        s += "text label" + std::to_string(i) + "\n  bounds " + std::to_string(r.left) + " " + std::to_string(r.top) +
             " " + std::to_string(r.right) + " " + std::to_string(r.bottom) +
             "\n  initial \"Item " + std::to_string(i) + " <COLOR_FFFFC040>costs <WAVE_2010>" +
             std::to_string(100 + i) + " coins\"\nend\n";
    }
    s += "movie\n  frame\n    place 1 window mask 11\n";
    int depth = 2;
    for (int i = 0; i < kBitmaps; ++i)
        s += "    place " + std::to_string(depth++) + " tile" + std::to_string(i) + "\n";
    for (int i = 0; i < kSolids; ++i)
        s += "    place " + std::to_string(depth++) + " solid" + std::to_string(i) + "\n";
    for (int i = 0; i < kTexts; ++i)
        s += "    place " + std::to_string(depth++) + " label" + std::to_string(i) + "\n";
    s += "  end\nend\n";
    return s;
}

// Heaps the player and the movies need, from MainHeap.
void GiveHeaps()
{
    static bool given = false;
    if (given)
        return;
    given = true;
    for (EHeap* heap : {EHeap::GetJotHeap(), EHeap::GetVMHeap()}) {
        const u32 bytes = 2u << 20;
        if (void* block = EHeap::GetMainHeap()->AllocAligned(bytes, 32))
            heap->AddMemory(block, bytes);
    }
}

bool ServeScreen(std::string* problem)
{
    jotsource::Parsed parsed;
    if (!jotsource::Parse(ScreenSource(), &parsed, problem))
        return false;
    const jotmovie::MovieFiles files = jotsource::WriteMovie(parsed.source);
    std::vector<datatest::ArchiveEntry> entries = {{"bench_screen.jot", files.image},
                                                   {"bench_screen.const", files.constFile},
                                                   {"bench_screen.geo", jotsource::Geometry(parsed.source)}};
    for (auto& [name, bytes] : jotsource::BitmapFiles(parsed.source))
        entries.push_back({name, bytes});
    const jotmovie::Bytes package = datatest::FlashFile(datatest::BigArchive(entries));
    streamtest::ByteStream stream(package);
    const u32 id = EResourceNameToId("bench_screen");
    EResource* flash = gFlashSet.Create(&stream, u32(package.size()), id);
    if (!flash) {
        *problem = "the screen's package is refused";
        return false;
    }
    gFlashSet.AddResource(flash, id);
    return true;
}

// The recorder, counting the triangle draws it writes.
class CountingRecorder : public ERenderDevice {
public:
    void DrawVertexStrip(const void* vertices, u32 count) override
    {
        ++strips;
        ERenderDevice::DrawVertexStrip(vertices, count);
    }
    u32 strips = 0;
};

// One frame into a fresh recorded list, deleted after.
template <typename Draw> void RecordFrame(ERenderDevice& device, Draw draw)
{
    device.BeginList(1);
    draw();
    device.EndList();
    if (ERenderList* list = device.TakeList())
        gRenderer->DeleteList(list);
}

void UIShapesEngine(benchmark::State& state)
{
    GiveHeaps();
    ERFlash::InstallReader();
    gFlashSet.Init("flashes");
    JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
    UIInstallFramework();
    UIInstallShapeDrawing();
    UIInstallTextProvider();
    UIInstallTextDrawing();
    std::string problem;
    if (!ServeScreen(&problem)) {
        state.SkipWithError(problem.c_str());
    } else {
        UITestFont font;
        JotViewer* host = UIFrameworkCalls().startHost();
        host->LoadRootMovie("bench_screen", 0);
        JotUpdateLoader();
        JotUpdateLoader();
        CountingRecorder device;
        host->Update();
        RecordFrame(device, [&] { host->Render(&device); });
        // Two triangles a solid, a bitmap, and the mask drawn to open and to close.
        if (font.draws.empty() || device.strips != 2 * (kSolids + kBitmaps + 2))
            state.SkipWithError("the screen drew less than its shapes and texts");
        for (auto _ : state) {
            font.draws.clear();
            host->Update();
            RecordFrame(device, [&] { host->Render(&device); });
        }
        state.SetItemsProcessed(state.iterations());   // frames
        state.counters["texts"] = double(font.draws.size());
        state.counters["triangles"] = double(device.strips) / double(state.iterations() + 1);
        host->UnloadRootMovie();
    }
    JotViewer::Destroy();
    UIRemoveShapeDrawing();
    UIRemoveTextProvider();
    UIDeleteLists();
    UIDeleteLocalizableHandlers();
    UIFrameworkHooks() = UIFramework{};
    gFlashSet.Shutdown();
}

// The same triangles with a pass, a depth state and a write mode an item, written straight into the recorder.
void UIShapesReference(benchmark::State& state)
{
    std::vector<ERenderVertex, bench::MallocAllocator<ERenderVertex>> vertices;
    auto rectangle = [&vertices](const ScreenRect& r, u32 red) {
        const f32 corners[6][2] = {{f32(r.left), f32(r.bottom)}, {f32(r.left), f32(r.top)},
                                   {f32(r.right), f32(r.top)},   {f32(r.right), f32(r.top)},
                                   {f32(r.right), f32(r.bottom)}, {f32(r.left), f32(r.bottom)}};
        for (const auto& c : corners) {
            ERenderVertex v{};
            v.position[0] = c[0], v.position[1] = c[1] * (512.0f / 448.0f), v.position[3] = 1.0f;
            v.colour[0] = red, v.colour[3] = 255;
            vertices.push_back(v);
        }
    };
    rectangle({16, 150, 400, 174}, 128);
    for (int i = 0; i < kBitmaps; ++i)
        rectangle(BitmapRect(i), 128);
    for (int i = 0; i < kSolids; ++i)
        rectangle(SolidRect(i), u32(i));
    static EShaderPass pass;
    ERenderDevice device;
    for (auto _ : state) {
        RecordFrame(device, [&] {
            for (size_t item = 0; item < vertices.size() / 6; ++item) {
                device.SetIdentityMatrix();
                device.SetTexture(nullptr, 0);
                device.SetPassState(&pass, 0);
                device.SetDepthState(item <= kBitmaps ? 1 : 0, item == 0 ? 1 : 2, 1);
                device.DrawVertexStrip(&vertices[6 * item], 3);
                device.DrawVertexStrip(&vertices[6 * item + 3], 3);
                device.SetBlendMode(1, 0, 0);
            }
        });
    }
    state.SetItemsProcessed(state.iterations());   // frames
}

BENCHMARK(UIShapesEngine)->Name("uishapes/engine");
BENCHMARK(UIShapesReference)->Name("uishapes/reference");

} // namespace bench_uishapes
