// The map in a file: TMapGame::LoadMap and SaveMap, the component's own
// format (signature, version, sizes, wrapping, cells, CRC-32) and the
// owner's events, with loading all-or-nothing and saving atomic.
#include <mapgame/component/MapGameComponent.h>

#include <mapgame/controls/Classes.h>
#include <mapgame/controls/SysUtils.h>

#include <array>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <new>
#include <random>
#include <vector>

#include "os/FileCalls.h"

namespace mapgame {

namespace {

constexpr uint32_t kFormatVersion = 1;
constexpr std::size_t kHeaderSize = 20; // signature, version, width, height, flags
constexpr std::size_t kChecksumSize = 4;
constexpr uint32_t kFlagRecicled = 1;

// CRC-32 (the polynomial of zlib and PNG), eight bytes a step. Crc32
// continues from Crc (0 to start).
using TCrcTables = std::array<std::array<uint32_t, 256>, 8>;
constexpr TCrcTables MakeCrcTables() {
    TCrcTables T{};
    for (uint32_t I = 0; I < 256; ++I) {
        uint32_t C = I;
        for (int K = 0; K < 8; ++K)
            C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
        T[0][I] = C;
    }
    for (uint32_t I = 0; I < 256; ++I)
        for (std::size_t S = 1; S < 8; ++S)
            T[S][I] = (T[S - 1][I] >> 8) ^ T[0][T[S - 1][I] & 0xFF];
    return T;
}
constexpr TCrcTables kCrc = MakeCrcTables();

uint32_t Crc32(uint32_t Crc, const uint8_t* P, std::size_t N) {
    uint32_t C = ~Crc;
    for (; N >= 8; N -= 8, P += 8) {
        uint32_t A = C ^ (uint32_t{P[0]} | (uint32_t{P[1]} << 8) | (uint32_t{P[2]} << 16) |
                          (uint32_t{P[3]} << 24));
        uint32_t B = uint32_t{P[4]} | (uint32_t{P[5]} << 8) | (uint32_t{P[6]} << 16) |
                     (uint32_t{P[7]} << 24);
        C = kCrc[7][A & 0xFF] ^ kCrc[6][(A >> 8) & 0xFF] ^ kCrc[5][(A >> 16) & 0xFF] ^
            kCrc[4][A >> 24] ^ kCrc[3][B & 0xFF] ^ kCrc[2][(B >> 8) & 0xFF] ^
            kCrc[1][(B >> 16) & 0xFF] ^ kCrc[0][B >> 24];
    }
    for (; N; --N)
        C = kCrc[0][(C ^ *P++) & 0xFF] ^ (C >> 8);
    return ~C;
}

void Put32(uint8_t* P, uint32_t V) {
    P[0] = static_cast<uint8_t>(V);
    P[1] = static_cast<uint8_t>(V >> 8);
    P[2] = static_cast<uint8_t>(V >> 16);
    P[3] = static_cast<uint8_t>(V >> 24);
}
uint32_t Get32(const uint8_t* P) {
    return uint32_t{P[0]} | (uint32_t{P[1]} << 8) | (uint32_t{P[2]} << 16) | (uint32_t{P[3]} << 24);
}

std::array<uint8_t, 4> Signature(const std::string& FileMask) {
    std::array<uint8_t, 4> S{};
    for (std::size_t I = 0; I < 4 && I < FileMask.size(); ++I)
        S[I] = static_cast<uint8_t>(FileMask[I]);
    return S;
}

// The signature as text for messages: printable characters as they are,
// others as \xNN.
std::string Shown(const uint8_t* P, std::size_t N) {
    std::string S;
    for (std::size_t I = 0; I < N; ++I) {
        if (P[I] >= 0x20 && P[I] < 0x7F && P[I] != '"' && P[I] != '\\')
            S += static_cast<char>(P[I]);
        else
            S += Format("\\x%02X", P[I]);
    }
    return S;
}

std::string SystemReason(const char* Fallback) {
    return errno ? std::strerror(errno) : Fallback;
}

} // namespace

void TMapGame::LoadMap(const TFileName& FileName) {
    if (LoadFromFile) {
        TFileStream Stream(FileName, fmOpenRead);
        LoadFromFile(FileName, &Stream);
        return;
    }
    auto Fail = [&](const std::string& Why) {
        throw EMapFileError(
            Format("Cannot load the map from \"%s\": %s", FileName.c_str(), Why.c_str()));
    };
    const std::size_t MaxSize =
        kHeaderSize + std::size_t{4} * MaxMapSize * MaxMapSize + kChecksumSize;
    // The header, then (once it is good) the cells straight into a new
    // store, then the checksum; the map itself is touched only at the end.
    uint8_t Header[kHeaderSize] = {};
    uint8_t Check[kChecksumSize] = {};
    std::unique_ptr<int32_t[]> Cells;
    std::size_t Count = 0;
    int32_t W = 0, H = 0;
    uint32_t Flags = 0;
    try {
        TFileStream Stream(FileName, fmOpenRead);
        const int64_t Size = Stream.GetSize();
        if (Size < 0 || static_cast<uint64_t>(Size) > MaxSize)
            Fail(Format("the file is too large for a map (%lld bytes)",
                        static_cast<long long>(Size)));
        const std::size_t Got = static_cast<std::size_t>(Size);
        errno = 0;
        const int64_t HeadRead = static_cast<int64_t>(std::min(Got, kHeaderSize));
        if (Stream.Read(Header, HeadRead) != HeadRead)
            Fail(SystemReason("the file could not be read"));
        const std::array<uint8_t, 4> Want = Signature(FFileMask);
        if (Got < 4 || std::memcmp(Header, Want.data(), 4) != 0)
            Fail(Format("not a map file (signature \"%s\" where \"%s\" is expected)",
                        Shown(Header, std::min<std::size_t>(Got, 4)).c_str(),
                        Shown(Want.data(), 4).c_str()));
        if (Got < kHeaderSize + kChecksumSize)
            Fail(Format("the file is truncated (%lld bytes)", static_cast<long long>(Got)));
        uint32_t Version = Get32(&Header[4]);
        if (Version != kFormatVersion)
            Fail(Format("format version %u is not known (this program reads version %u)", Version,
                        kFormatVersion));
        W = static_cast<int32_t>(Get32(&Header[8]));
        H = static_cast<int32_t>(Get32(&Header[12]));
        Flags = Get32(&Header[16]);
        if (W < 1 || W > MaxMapSize || H < 1 || H > MaxMapSize)
            Fail(Format("map size %d x %d is outside 1 to %d", W, H, MaxMapSize));
        if (Flags & ~kFlagRecicled) Fail(Format("unknown flags 0x%08X", Flags));
        Count = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
        const std::size_t Expected = kHeaderSize + 4 * Count + kChecksumSize;
        if (Got < Expected)
            Fail(Format("the file is truncated (%lld of %lld bytes)", static_cast<long long>(Got),
                        static_cast<long long>(Expected)));
        if (Got > Expected)
            Fail(Format("the file has %lld bytes more than its %d x %d map",
                        static_cast<long long>(Got - Expected), W, H));
        Cells.reset(new int32_t[Count]); // filled by the read below
        const int64_t BodySize = static_cast<int64_t>(4 * Count);
        if (Stream.Read(Cells.get(), BodySize) != BodySize ||
            Stream.Read(Check, kChecksumSize) != static_cast<int64_t>(kChecksumSize))
            Fail(SystemReason("the file could not be read"));
    } catch (const EFOpenError& E) {
        Fail(E.Message());
    } catch (const EStreamError& E) {
        Fail(E.Message());
    } catch (const std::bad_alloc&) {
        Fail("not enough memory for the map");
    }
    const uint8_t* Body = reinterpret_cast<const uint8_t*>(Cells.get());
    const uint32_t Computed = Crc32(Crc32(0, Header, kHeaderSize), Body, 4 * Count);
    const uint32_t Stored = Get32(Check);
    if (Stored != Computed)
        Fail(Format("the file is corrupt (checksum %08X where the data gives %08X)", Stored,
                    Computed));
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t I = 0; I < Count; ++I)
            Cells[I] = static_cast<int32_t>(Get32(Body + 4 * I));
    }

    // The whole file is good: the swap.
    FCells = std::move(Cells);
    FMapWidth = W;
    FMapHeight = H;
    FRecicled = (Flags & kFlagRecicled) != 0;
    ++FLayout;
    // The view's position is held to the new sizes, as a size set by hand.
    KeepPosition();
    Repaint();
}

namespace {

constexpr const char* kTempSuffix = ".mapgame-tmp";
constexpr int kTempAttempts = 16;

// The temporary file of a save of FileName: "<FileName>.<unique>.mapgame-tmp",
// the unique part of hexadecimal digits and dashes: the process, a count of
// this process's saves (so that two threads never share one) and, after a
// name was found taken, a number no one can foretell.
std::string TempName(const std::string& FileName, int Attempt) {
    static std::atomic<uint64_t> Saves{0};
    std::string Unique = Format("%x-%llx", static_cast<unsigned>(os::ProcessId()),
                                static_cast<unsigned long long>(++Saves));
    if (Attempt > 0) {
        static std::mutex Guard;
        static std::mt19937_64 Numbers = [] {
            std::random_device Device;
            std::seed_seq Seed{Device(), Device(), Device(), Device()};
            return std::mt19937_64(Seed);
        }();
        std::lock_guard<std::mutex> Lock(Guard);
        Unique += Format("-%016llx", static_cast<unsigned long long>(Numbers()));
    }
    return FileName + "." + Unique + kTempSuffix;
}

// True for a name TempName makes for a file called Base.
bool IsTempName(const std::string& Name, const std::string& Base) {
    const std::size_t Suffix = std::strlen(kTempSuffix);
    if (Name.size() <= Base.size() + 1 + Suffix || Name.compare(0, Base.size(), Base) != 0 ||
        Name[Base.size()] != '.' || Name.compare(Name.size() - Suffix, Suffix, kTempSuffix) != 0)
        return false;
    for (std::size_t I = Base.size() + 1; I < Name.size() - Suffix; ++I)
        if (!std::isxdigit(static_cast<unsigned char>(Name[I])) && Name[I] != '-') return false;
    return true;
}

// Removes the temporary files that saves of Target cut short (the process
// killed) left beside it; those of saves at work are left alone.
void RemoveLeftoverTemps(const std::filesystem::path& Target) {
    namespace fs = std::filesystem;
    const std::string Base = Target.filename().string();
    if (Base.empty()) return;
    const fs::path Folder = Target.has_parent_path() ? Target.parent_path() : fs::path(".");
    std::error_code Ec;
    fs::directory_iterator It(Folder, Ec), End;
    for (; !Ec && It != End; It.increment(Ec)) {
        const fs::path& Entry = It->path();
        if (IsTempName(Entry.filename().string(), Base)) os::RemoveLeftoverFile(Entry);
    }
}

} // namespace

// The new file is made durable before it takes the old one's name, so that
// after a failure or a crash at any moment the name holds the old file or
// the new one, whole (the rename itself becomes durable with the folder's
// next write to disk). The temporary file is made anew under a name of its
// own (a name already taken, a link included, is never written through but
// left for another), held locked while it is written, and removed when the
// save fails; those of saves killed before are removed by the next save.
void TMapGame::SaveMap(const TFileName& FileName) {
    namespace fs = std::filesystem;
    const fs::path Target(FileName);
    auto Fail = [&](const std::string& Why) {
        throw EMapFileError(
            Format("Cannot save the map to \"%s\": %s", FileName.c_str(), Why.c_str()));
    };
    // The header, the cells as stored (a little-endian copy on other
    // systems) and the checksum.
    uint8_t Header[kHeaderSize] = {};
    uint8_t Check[kChecksumSize] = {};
    const std::size_t Count =
        FCells ? static_cast<std::size_t>(FMapWidth) * static_cast<std::size_t>(FMapHeight) : 0;
    std::vector<uint8_t> Swapped;
    const uint8_t* Body = reinterpret_cast<const uint8_t*>(FCells.get());
    if (!SaveToFile) {
        std::array<uint8_t, 4> Sig = Signature(FFileMask);
        std::memcpy(Header, Sig.data(), 4);
        Put32(&Header[4], kFormatVersion);
        Put32(&Header[8], static_cast<uint32_t>(FMapWidth));
        Put32(&Header[12], static_cast<uint32_t>(FMapHeight));
        Put32(&Header[16], FRecicled ? kFlagRecicled : 0);
        if constexpr (std::endian::native != std::endian::little) {
            Swapped.resize(4 * Count);
            for (std::size_t I = 0; I < Count; ++I)
                Put32(&Swapped[4 * I], static_cast<uint32_t>(FCells[I]));
            Body = Swapped.data();
        }
        Put32(Check, Crc32(Crc32(0, Header, kHeaderSize), Body, 4 * Count));
    }
    RemoveLeftoverTemps(Target);
    std::unique_ptr<TFileStream> Stream;
    std::string Temp;
    for (int Attempt = 0; !Stream; ++Attempt) {
        Temp = TempName(FileName, Attempt);
        try {
            Stream = std::make_unique<TFileStream>(Temp, fmCreate | fmExclusive);
        } catch (const EStreamError& E) {
            // Taken by something else (no one's file is touched): another name.
            std::error_code Ec;
            const bool Taken = fs::symlink_status(Temp, Ec).type() != fs::file_type::not_found;
            if (!Ec && Taken && Attempt + 1 < kTempAttempts) continue;
            Fail(E.Message());
        }
    }
    // From here on the temporary file is this save's own.
    auto RemoveTemp = [&] {
        Stream.reset();
        std::error_code Ec;
        fs::remove(Temp, Ec);
    };
    try {
        // The new file keeps the permissions of the one it replaces.
        std::error_code Ec;
        fs::file_status Old = fs::status(Target, Ec);
        if (!Ec && fs::is_regular_file(Old))
            fs::permissions(Temp, Old.permissions(),
                            fs::perm_options::replace | fs::perm_options::nofollow, Ec);
        if (SaveToFile) {
            SaveToFile(FileName, Stream.get());
        } else {
            errno = 0;
            const int64_t N = static_cast<int64_t>(4 * Count);
            if (Stream->Write(Header, kHeaderSize) != static_cast<int64_t>(kHeaderSize) ||
                (N && Stream->Write(Body, N) != N) ||
                Stream->Write(Check, kChecksumSize) != static_cast<int64_t>(kChecksumSize))
                Fail(SystemReason("Stream write error"));
        }
        Stream->Flush();
        // Where the system allows, renamed while still open and locked, so
        // that no other save takes it for one cut short; elsewhere closed
        // first, as those systems need.
        if (!os::RenamesOpenFiles()) Stream.reset();
        fs::rename(Temp, Target, Ec);
        if (Ec) Fail(Ec.message());
        Stream.reset();
    } catch (const EMapFileError&) {
        RemoveTemp();
        throw;
    } catch (const EStreamError& E) {
        RemoveTemp();
        Fail(E.Message());
    } catch (...) {
        RemoveTemp();
        throw;
    }
}

} // namespace mapgame
