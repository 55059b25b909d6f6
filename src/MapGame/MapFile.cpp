// The map in a file: TMapGame::LoadMap and SaveMap, the component's own
// format (signature, version, sizes, wrapping, cells, CRC-32) and the
// owner's events, with loading all-or-nothing and saving atomic.
#include <mapgame/MapGameComponent.h>

#include <mapgame/Classes.h>
#include <mapgame/SysUtils.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace mapgame {

namespace {

// LoadMap rejects any other value in the version field, and SaveMap writes this one at offset 4.
constexpr uint32_t kFormatVersion = 1;
// The header is five little-endian 32-bit fields at offsets 0, 4, 8, 12 and 16. The cells follow
// from offset 20, and the CRC of everything before it ends the file: a 2 x 3 map takes 20 + 24 + 4
// = 48 bytes.
constexpr std::size_t kHeaderSize = 20; // signature, version, width, height, flags
constexpr std::size_t kChecksumSize = 4;
// The flag bit for a wrapping map. LoadMap fails on any other set bit, so a new flag also needs a
// reader that knows it.
constexpr uint32_t kFlagRecicled = 1;

// CRC-32 (the polynomial of zlib and PNG), four bytes a step.
using TCrcTables = std::array<std::array<uint32_t, 256>, 4>;
constexpr TCrcTables MakeCrcTables() {
    TCrcTables T{};
    for (uint32_t I = 0; I < 256; ++I) {
        uint32_t C = I;
        for (int K = 0; K < 8; ++K)
            C = (C & 1) ? 0xEDB88320u ^ (C >> 1) : C >> 1;
        T[0][I] = C;
    }
    for (uint32_t I = 0; I < 256; ++I)
        for (int S = 1; S < 4; ++S)
            T[S][I] = (T[S - 1][I] >> 8) ^ T[0][T[S - 1][I] & 0xFF];
    return T;
}
// Built at compile time, so the tables need no start-up work and have no initialisation order.
constexpr TCrcTables kCrc = MakeCrcTables();

// Starts from all ones and inverts at the end. Four bytes at a time are XORed in little-endian
// order and each is looked up by its distance from the end of the group. The 0 to 3 bytes left
// over go one at a time, so the result depends only on the bytes, not on the host's byte order.
uint32_t Crc32(const uint8_t* P, std::size_t N) {
    uint32_t C = 0xFFFFFFFFu;
    for (; N >= 4; N -= 4, P += 4) {
        C ^= uint32_t{P[0]} | (uint32_t{P[1]} << 8) | (uint32_t{P[2]} << 16) |
             (uint32_t{P[3]} << 24);
        C = kCrc[3][C & 0xFF] ^ kCrc[2][(C >> 8) & 0xFF] ^ kCrc[1][(C >> 16) & 0xFF] ^
            kCrc[0][C >> 24];
    }
    for (; N; --N)
        C = kCrc[0][(C ^ *P++) & 0xFF] ^ (C >> 8);
    return ~C;
}

// Little-endian whatever the host: 0x01020304 is written as 04 03 02 01, and Get32 reads it back
// the same way.
void Put32(uint8_t* P, uint32_t V) {
    P[0] = static_cast<uint8_t>(V);
    P[1] = static_cast<uint8_t>(V >> 8);
    P[2] = static_cast<uint8_t>(V >> 16);
    P[3] = static_cast<uint8_t>(V >> 24);
}
uint32_t Get32(const uint8_t* P) {
    return uint32_t{P[0]} | (uint32_t{P[1]} << 8) | (uint32_t{P[2]} << 16) | (uint32_t{P[3]} << 24);
}

// The first four characters of FFileMask, padded with zeros: "ab" gives 'a', 'b', 0, 0. Loading
// and saving both use it, so a changed FileMask makes earlier files fail the signature check.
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
        // Quotes and backslashes are escaped as well, so the quoted signature in the message stays
        // readable: 'M', 'P', 0 gives MP\x00.
        if (P[I] >= 0x20 && P[I] < 0x7F && P[I] != '"' && P[I] != '\\')
            S += static_cast<char>(P[I]);
        else
            S += Format("\\x%02X", P[I]);
    }
    return S;
}

// Callers clear errno right before the stream call. Zero here means the call set none, and the
// fallback text is used.
std::string SystemReason(const char* Fallback) {
    return errno ? std::strerror(errno) : Fallback;
}

// Makes a rename in Folder durable where the system allows it (best
// effort: the new file is complete whether or not this succeeds).
void SyncFolder(const std::filesystem::path& Folder) {
#ifndef _WIN32
    // An empty parent path (a bare file name) means the current folder. A failure to open or sync
    // is ignored.
    int H = ::open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (H >= 0) {
        ::fsync(H);
        ::close(H);
    }
#else
    (void)Folder;
#endif
}

// Part of the temporary name, so two processes saving the same map do not write into one temporary
// file.
int ProcessId() {
#ifdef _WIN32
    return _getpid();
#else
    return static_cast<int>(::getpid());
#endif
}

} // namespace

// With a LoadFromFile handler, the opened stream goes to it and nothing else is done here.
// Otherwise the whole file is read into memory and checked part by part, and the map's state
// changes only after every check has passed, so a failed load leaves the map as it was.
void TMapGame::LoadMap(const TFileName& FileName) {
    if (LoadFromFile) {
        TFileStream Stream(FileName, fmOpenRead);
        LoadFromFile(FileName, &Stream);
        return;
    }
    // Fail throws, so no code after a call to it runs.
    auto Fail = [&](const std::string& Why) {
        throw EMapFileError(
            Format("Cannot load the map from \"%s\": %s", FileName.c_str(), Why.c_str()));
    };
    // The largest valid file, checked before the buffer is allocated so that an oversized file is
    // never read into memory.
    const std::size_t MaxSize =
        kHeaderSize + std::size_t{4} * MaxMapSize * MaxMapSize + kChecksumSize;
    std::vector<uint8_t> Bytes;
    try {
        TFileStream Stream(FileName, fmOpenRead);
        int64_t Size = Stream.GetSize();
        if (Size < 0 || static_cast<uint64_t>(Size) > MaxSize)
            Fail(Format("the file is too large for a map (%lld bytes)",
                        static_cast<long long>(Size)));
        Bytes.resize(static_cast<std::size_t>(Size));
        errno = 0;
        if (Stream.Read(Bytes.data(), Size) != Size)
            Fail(SystemReason("the file could not be read"));
    } catch (const EFOpenError& E) {
        Fail(E.Message());
    } catch (const EStreamError& E) {
        Fail(E.Message());
    }
    const std::array<uint8_t, 4> Want = Signature(FFileMask);
    // The signature is checked before the length, so a short or foreign file still reports the
    // bytes it has.
    if (Bytes.size() < 4 || std::memcmp(Bytes.data(), Want.data(), 4) != 0)
        Fail(Format("not a map file (signature \"%s\" where \"%s\" is expected)",
                    Shown(Bytes.data(), std::min<std::size_t>(Bytes.size(), 4)).c_str(),
                    Shown(Want.data(), 4).c_str()));
    // At least 24 bytes: the header and the checksum.
    if (Bytes.size() < kHeaderSize + kChecksumSize)
        Fail(Format("the file is truncated (%lld bytes)", static_cast<long long>(Bytes.size())));
    uint32_t Version = Get32(&Bytes[4]);
    if (Version != kFormatVersion)
        Fail(Format("format version %u is not known (this program reads version %u)", Version,
                    kFormatVersion));
    // Read as signed, so a stored value with the high bit set becomes negative and fails the range
    // check.
    int32_t W = static_cast<int32_t>(Get32(&Bytes[8]));
    int32_t H = static_cast<int32_t>(Get32(&Bytes[12]));
    uint32_t Flags = Get32(&Bytes[16]);
    if (W < 1 || W > MaxMapSize || H < 1 || H > MaxMapSize)
        Fail(Format("map size %d x %d is outside 1 to %d", W, H, MaxMapSize));
    if (Flags & ~kFlagRecicled) Fail(Format("unknown flags 0x%08X", Flags));
    const std::size_t Count = static_cast<std::size_t>(W) * static_cast<std::size_t>(H);
    const std::size_t Expected = kHeaderSize + 4 * Count + kChecksumSize;
    // The size must match the header exactly: for 2 x 3 anything other than 48 bytes fails, one
    // way or the other.
    if (Bytes.size() < Expected)
        Fail(Format("the file is truncated (%lld of %lld bytes)",
                    static_cast<long long>(Bytes.size()), static_cast<long long>(Expected)));
    if (Bytes.size() > Expected)
        Fail(Format("the file has %lld bytes more than its %d x %d map",
                    static_cast<long long>(Bytes.size() - Expected), W, H));
    // The last four bytes hold the CRC of the signature through the last cell.
    uint32_t Stored = Get32(&Bytes[Expected - kChecksumSize]);
    uint32_t Computed = Crc32(Bytes.data(), Expected - kChecksumSize);
    if (Stored != Computed)
        Fail(Format("the file is corrupt (checksum %08X where the data gives %08X)", Stored,
                    Computed));

    // The whole file is good: a new store, then the swap.
    auto Cells = std::make_unique_for_overwrite<int32_t[]>(Count);
    const uint8_t* P = &Bytes[kHeaderSize];
    // On a little-endian host the file's cell bytes already match memory, so one copy does it.
    // Elsewhere each cell is assembled with Get32.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(Cells.get(), P, 4 * Count);
    } else {
        for (std::size_t I = 0; I < Count; ++I)
            Cells[I] = static_cast<int32_t>(Get32(P + 4 * I));
    }
    // The only place the map's state changes. The FLayout bump tells a running paint pass to stop
    // reading the store directly.
    FCells = std::move(Cells);
    FMapWidth = W;
    FMapHeight = H;
    FRecicled = (Flags & kFlagRecicled) != 0;
    ++FLayout;
    Repaint();
}

// The bytes, or the SaveToFile handler's output, go to a temporary file beside the target, which
// is then renamed over it. Readers see the old file or the new one, and any failure removes the
// temporary file.
void TMapGame::SaveMap(const TFileName& FileName) {
    namespace fs = std::filesystem;
    const fs::path Target(FileName);
    // For "map.dat" and process 1234 this is "map.dat.1234.tmp". It sits in the same folder, so
    // the rename does not cross file systems.
    const std::string Temp = FileName + Format(".%d.tmp", ProcessId());
    auto Fail = [&](const std::string& Why) {
        throw EMapFileError(
            Format("Cannot save the map to \"%s\": %s", FileName.c_str(), Why.c_str()));
    };
    // The file, whole, in memory first (4 MB at most).
    std::vector<uint8_t> Bytes;
    if (!SaveToFile) {
        const std::size_t Count =
            FCells ? static_cast<std::size_t>(FMapWidth) * static_cast<std::size_t>(FMapHeight) : 0;
        Bytes.resize(kHeaderSize + 4 * Count + kChecksumSize);
        std::array<uint8_t, 4> Sig = Signature(FFileMask);
        std::memcpy(Bytes.data(), Sig.data(), 4);
        Put32(&Bytes[4], kFormatVersion);
        Put32(&Bytes[8], static_cast<uint32_t>(FMapWidth));
        Put32(&Bytes[12], static_cast<uint32_t>(FMapHeight));
        Put32(&Bytes[16], FRecicled ? kFlagRecicled : 0);
        uint8_t* P = &Bytes[kHeaderSize];
        if constexpr (std::endian::native == std::endian::little) {
            if (Count) std::memcpy(P, FCells.get(), 4 * Count);
        } else {
            for (std::size_t I = 0; I < Count; ++I)
                Put32(P + 4 * I, static_cast<uint32_t>(FCells[I]));
        }
        // The same CRC that LoadMap recomputes over all bytes before the last four.
        Put32(&Bytes[Bytes.size() - kChecksumSize],
              Crc32(Bytes.data(), Bytes.size() - kChecksumSize));
    }
    // The error_code overload, so a failed removal cannot throw over the error being reported.
    auto RemoveTemp = [&] {
        std::error_code Ec;
        fs::remove(Temp, Ec);
    };
    try {
        {
            TFileStream Stream(Temp, fmCreate);
            // The new file keeps the permissions of the one it replaces.
            std::error_code Ec;
            // If the target does not exist, Ec is set and the temporary file keeps its default
            // permissions.
            fs::file_status Old = fs::status(Target, Ec);
            if (!Ec && fs::is_regular_file(Old)) fs::permissions(Temp, Old.permissions(), Ec);
            // The handler writes the stream itself; Bytes stays empty in this case.
            if (SaveToFile) {
                SaveToFile(FileName, &Stream);
            } else {
                errno = 0;
                int64_t N = static_cast<int64_t>(Bytes.size());
                if (Stream.Write(Bytes.data(), N) != N) Fail(SystemReason("Stream write error"));
            }
            Stream.Flush();
        } // closed before the rename, as some systems need
        std::error_code Ec;
        fs::rename(Temp, Target, Ec);
        if (Ec) Fail(Ec.message());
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
    // Reached only after a successful rename.
    SyncFolder(Target.parent_path());
}

} // namespace mapgame
