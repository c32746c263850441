// The drawing hosts' reader of a movie's shape geometry (".geo"): the solid triangles of a shape found by its
// character number, every record, table, item and vertex array read within the file, and never more
// triangles than the file has room for.
#include <cstring>
#include <vector>

#include "fuzz_target.h"
#include "jot_geometry.h"
#include "jot_movie_source.h"

namespace {

void Input(const u8* data, size_t size)
{
    if (size < 1)
        return;
    // The first byte picks the character; the rest is the file, in a copy of its exact size.
    const u32 character = data[0];
    fuzz::ExactCopy file(data + 1, size - 1);
    std::vector<jotgeo::Triangle> triangles;
    jotgeo::SolidTriangles(file.Data(), u32(file.Size()), character, &triangles);
    if (triangles.size() > file.Size() / 24)
        fuzz::Fail("more triangles than the file holds vertices for");
}

void Seeds(const fuzz::Seeds& out)
{
    jotsource::Parsed parsed;
    std::string problem;
    const std::string source = R"(
shape box
  fill 0xFF0000FF 0 0 10 0 10 10 0 10
  fill 0x80FF0000 1 1 4 1 2 3
end
shape dot
  fill 0xFFFFFFFF 0 0 1 0 0 1
end
)";
    if (!jotsource::Parse(source, &parsed, &problem))
        fuzz::Fail(problem.c_str());
    for (u8 character : {u8(1), u8(2), u8(7)}) {
        fuzz::Bytes bytes = {character};
        const fuzz::Bytes geometry = jotsource::Geometry(parsed.source);
        bytes.insert(bytes.end(), geometry.begin(), geometry.end());
        out.Add("geometry-" + std::to_string(character), bytes);
    }
    const std::string scene = [] {
        fuzz::Bytes text = fuzz::Seeds::SourceFile("tests/data/movies/render-scene.txt");
        return std::string(text.begin(), text.end());
    }();
    jotsource::Parsed sceneParsed;
    if (jotsource::Parse(scene, &sceneParsed, &problem)) {
        fuzz::Bytes bytes = {1};
        const fuzz::Bytes geometry = jotsource::Geometry(sceneParsed.source);
        bytes.insert(bytes.end(), geometry.begin(), geometry.end());
        out.Add("render-scene", bytes);
    }
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
