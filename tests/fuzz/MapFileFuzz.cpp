// Fuzzes TMapGame::LoadMap on the component's own map file. The input is
// the file, except that an odd first byte asks for the checksum to be put
// right first (the rest of the input is then the file with its last four
// bytes replaced by the CRC-32 of those before), so that the fuzzer gets
// past the checksum to the sizes, flags and cells.
//
// Checked: LoadMap raises EMapFileError or nothing; a file it refuses leaves
// the map exactly as it was; a file it takes saves back byte for byte.
#include <MapGame.h>
#include <mapgame/controls/Classes.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using namespace mapgame;

namespace {

[[noreturn]] void Fail(const char* What) {
    std::fprintf(stderr, "mapfile_fuzz: %s\n", What);
    std::abort();
}

// A CRC-32 of its own, a bit at a time: the component's is not trusted.
uint32_t Crc32(const uint8_t* P, std::size_t N) {
    uint32_t C = 0xFFFFFFFFu;
    while (N--) {
        C ^= *P++;
        for (int K = 0; K < 8; ++K)
            C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
    }
    return ~C;
}

std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

const std::string& Folder() {
    static const std::string F = [] {
        // In memory where there is a tmpfs for it: fsync is free there.
        char Pattern[] = "/dev/shm/mapgame-mapfile-fuzz-XXXXXX";
        if (mkdtemp(Pattern)) return std::string(Pattern);
        std::strcpy(Pattern, "/tmp/mapgame-mapfile-fuzz-XXXXXX");
        if (!mkdtemp(Pattern)) Fail("no temporary folder");
        return std::string(Pattern);
    }();
    return F;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
    if (Size == 0) return 0;
    std::string File(reinterpret_cast<const char*>(Data + 1), Size - 1);
    if ((Data[0] & 1) && File.size() >= 4) {
        uint32_t C = Crc32(reinterpret_cast<const uint8_t*>(File.data()), File.size() - 4);
        for (int B = 0; B < 4; ++B)
            File[File.size() - 4 + static_cast<std::size_t>(B)] = static_cast<char>(C >> (8 * B));
    }
    const std::string In = Folder() + "/in.map";
    const std::string Out = Folder() + "/out.map";
    {
        std::ofstream F(In, std::ios::binary | std::ios::trunc);
        F.write(File.data(), static_cast<std::streamsize>(File.size()));
    }
    TMapGame Map(nullptr);
    Map.SetMapWidth(2);
    Map.SetMapHeight(3);
    Map.SetItem(1, 2, 12345);
    bool Loaded = false;
    try {
        Map.LoadMap(In);
        Loaded = true;
    } catch (const EMapFileError&) {
    } catch (...) {
        Fail("LoadMap raised something other than EMapFileError");
    }
    if (!Loaded) {
        if (Map.GetMapWidth() != 2 || Map.GetMapHeight() != 3 || Map.GetItem(1, 2) != 12345 ||
            Map.GetRecicled())
            Fail("a refused file changed the map");
        return 0;
    }
    if (Map.GetMapWidth() < 1 || Map.GetMapWidth() > 1000 || Map.GetMapHeight() < 1 ||
        Map.GetMapHeight() > 1000)
        Fail("a loaded map has sizes outside 1 .. 1000");
    Map.SaveMap(Out);
    if (ReadAll(Out) != File) Fail("a loaded file does not save back byte for byte");
    return 0;
}
