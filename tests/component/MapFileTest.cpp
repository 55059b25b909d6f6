// The map in a file: round trips of the component's own format, every kind
// of bad file refused with the map left as it was, the owner's events, and
// saving that never loses the old file (read-only folder, full file system,
// removed folder, the saving process killed at random moments).
#include "MapFixture.h"

#include <mapgame/controls/Classes.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sched.h>
#include <string>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace mapgame;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

void WriteAll(const std::string& Path, const std::string& Bytes) {
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
}

// Fills a map with values that differ from cell to cell, the extremes among
// them.
void Fill(TMapGame& M, uint32_t Seed) {
    std::mt19937 Rng(Seed);
    for (int32_t Y = 0; Y < M.GetMapHeight(); ++Y)
        for (int32_t X = 0; X < M.GetMapWidth(); ++X)
            M.SetItem(X, Y, static_cast<int32_t>(Rng()));
    M.SetItem(0, 0, INT32_MIN);
    M.SetItem(M.GetMapWidth() - 1, M.GetMapHeight() - 1, INT32_MAX);
}

// Everything a file holds, compared cell by cell.
void ExpectSameMap(const TMapGame& A, const TMapGame& B) {
    ASSERT_EQ(A.GetMapWidth(), B.GetMapWidth());
    ASSERT_EQ(A.GetMapHeight(), B.GetMapHeight());
    EXPECT_EQ(A.GetRecicled(), B.GetRecicled());
    int Differ = 0;
    for (int32_t Y = 0; Y < A.GetMapHeight(); ++Y)
        for (int32_t X = 0; X < A.GetMapWidth(); ++X)
            Differ += A.GetItem(X, Y) != B.GetItem(X, Y);
    EXPECT_EQ(Differ, 0);
}

std::vector<std::string> StrayFiles(const std::string& Dir) {
    std::vector<std::string> Names;
    std::error_code Ec;
    for (const auto& E : fs::directory_iterator(Dir, Ec))
        if (E.path().extension() == ".tmp" || E.path().extension() == ".mapgame-tmp")
            Names.push_back(E.path().filename().string());
    return Names;
}

class MapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string Pattern = (fs::temp_directory_path() / "mapgame-mapfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
        Dir = Pattern;
    }
    void TearDown() override {
        std::error_code Ec;
        fs::permissions(Dir, fs::perms::owner_all, fs::perm_options::add, Ec);
        for (const auto& E : fs::recursive_directory_iterator(Dir, Ec))
            if (E.is_directory())
                fs::permissions(E.path(), fs::perms::owner_all, fs::perm_options::add, Ec);
        fs::remove_all(Dir, Ec);
    }
    std::string Path(const std::string& Name) const { return (fs::path(Dir) / Name).string(); }
    // The message of the error a call raises ("" if none).
    template <typename F> static std::string ErrorOf(F&& Call) {
        try {
            Call();
        } catch (const Exception& E) {
            return E.what();
        }
        return "";
    }
    std::string Dir;
};

// --- Round trips -------------------------------------------------------------

TEST_F(MapFileTest, RoundTripsKeepSizesWrappingAndEveryCell) {
    struct TCase {
        int32_t W, H;
        bool Recicled;
    } Cases[] = {{1, 1, false},       {1, 1, true},       {40, 40, false},  {40, 40, true},
                 {1000, 1000, false}, {1000, 1000, true}, {1, 1000, false}, {1000, 7, true}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(testing::Message() << C.W << " x " << C.H << (C.Recicled ? " wrapping" : ""));
        TTestMap Saved;
        Saved.SetMapWidth(C.W);
        Saved.SetMapHeight(C.H);
        Saved.SetRecicled(C.Recicled);
        Fill(Saved, static_cast<uint32_t>(C.W * 7 + C.H));
        std::string File = Path("round.map");
        Saved.SaveMap(File);
        EXPECT_EQ(fs::file_size(File),
                  24u + 4u * static_cast<unsigned>(C.W) * static_cast<unsigned>(C.H));
        EXPECT_EQ(ReadAll(File).substr(0, 4), "MAP0");

        TTestMap Loaded; // other sizes, other contents, other wrapping
        Loaded.GiveWindow();
        Loaded.SetMapWidth(3);
        Loaded.SetMapHeight(5);
        Loaded.SetRecicled(!C.Recicled);
        Fill(Loaded, 99);
        int PaintsBefore = Loaded.Paints;
        Loaded.LoadMap(File);
        ExpectSameMap(Loaded, Saved);
        EXPECT_GT(Loaded.Paints, PaintsBefore); // the loaded map is shown
        // A wrapping map reads every coordinate; a bounded one reads 0 outside.
        EXPECT_EQ(Loaded.GetItem(C.W, 0), C.Recicled ? Saved.GetItem(0, 0) : 0);
        EXPECT_TRUE(StrayFiles(Dir).empty());
    }
}

TEST_F(MapFileTest, ALoadedSmallerMapHoldsTheExactViewInside) {
    TTestMap Small;
    Small.SetMapWidth(3);
    Small.SetMapHeight(2);
    const std::string File = Path("small.map");
    Small.SaveMap(File);
    for (bool Wrapping : {false, true}) {
        TTestMap M;
        M.SetMapWidth(500);
        M.SetMapHeight(500);
        M.SetRecicled(Wrapping);
        M.SetExactView(true);
        M.SetScrollPixel(4000, 3000);
        M.LoadMap(File);
        // Setting the position it reports changes nothing: it is one the
        // loaded map's view allows.
        const int64_t X = M.GetScrollPixelX(), Y = M.GetScrollPixelY();
        M.SetScrollPixel(X, Y);
        EXPECT_EQ(M.GetScrollPixelX(), X) << "wrapping " << Wrapping;
        EXPECT_EQ(M.GetScrollPixelY(), Y) << "wrapping " << Wrapping;
    }
}

TEST_F(MapFileTest, SavingReplacesTheOldFileAndKeepsItsPermissions) {
    TTestMap M;
    M.SetMapWidth(2);
    M.SetMapHeight(2);
    std::string File = Path("perm.map");
    M.SaveMap(File);
    fs::permissions(File, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    M.SetItem(1, 1, 77);
    M.SaveMap(File);
    EXPECT_EQ(fs::status(File).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    TTestMap L;
    L.LoadMap(File);
    EXPECT_EQ(L.GetItem(1, 1), 77);
}

TEST_F(MapFileTest, FileMaskIsTheSignature) {
    TTestMap M;
    M.SetFileMask("LV");
    M.SaveMap(Path("lv.map"));
    EXPECT_EQ(ReadAll(Path("lv.map")).substr(0, 4), std::string("LV\0\0", 4));
    TTestMap Other; // "MAP0"
    EXPECT_EQ(ErrorOf([&] { Other.LoadMap(Path("lv.map")); }),
              "Cannot load the map from \"" + Path("lv.map") +
                  "\": not a map file (signature \"LV\\x00\\x00\" where \"MAP0\" is expected)");
    Other.SetFileMask("LV");
    Other.LoadMap(Path("lv.map"));
}

// --- Bad files ------------------------------------------------------------------

TEST_F(MapFileTest, BadFilesAreRefusedAndTheMapIsLeftAsItWas) {
    TTestMap Source;
    Source.SetMapWidth(3);
    Source.SetMapHeight(2);
    Fill(Source, 5);
    Source.SaveMap(Path("good.map"));
    const std::string Good = ReadAll(Path("good.map"));
    ASSERT_EQ(Good.size(), 48u);
    auto With = [&](std::size_t At, const std::string& Bytes) {
        std::string S = Good;
        S.replace(At, Bytes.size(), Bytes);
        return S;
    };
    auto Le = [](uint32_t V) {
        return std::string{static_cast<char>(V), static_cast<char>(V >> 8),
                           static_cast<char>(V >> 16), static_cast<char>(V >> 24)};
    };
    struct TCase {
        const char* Name;
        std::string Bytes;
        std::string Message;
    } Cases[] = {
        {"empty", "", "not a map file (signature \"\" where \"MAP0\" is expected)"},
        {"another signature", With(0, "PNG!"), "signature \"PNG!\""},
        {"signature only", Good.substr(0, 4), "truncated (4 bytes)"},
        {"header only", Good.substr(0, 20), "truncated (20 bytes)"},
        {"one byte short", Good.substr(0, 47), "truncated (47 of 48 bytes)"},
        {"no checksum", Good.substr(0, 44), "truncated (44 of 48 bytes)"},
        {"one byte more", Good + "x", "1 bytes more than its 3 x 2 map"},
        {"a cell changed", With(30, "\x01"), "corrupt (checksum"},
        {"checksum changed", With(44, std::string(4, '\0')), "corrupt (checksum 00000000"},
        {"wrapping flag changed", With(16, "\x01"), "corrupt"},
        {"other version", With(4, Le(2)), "format version 2 is not known"},
        {"width 0", With(8, Le(0)), "map size 0 x 2 is outside 1 to 1000"},
        {"width 1001", With(8, Le(1001)), "map size 1001 x 2"},
        {"height negative", With(12, Le(0xFFFFFFFFu)), "map size 3 x -1"},
        {"huge sizes", With(8, Le(0x7FFFFFFF) + Le(0x7FFFFFFF)), "outside 1 to 1000"},
        {"unknown flags", With(16, Le(6)), "unknown flags 0x00000006"},
    };
    TTestMap Held;
    Held.SetMapWidth(4);
    Held.SetMapHeight(9);
    Held.SetRecicled(true);
    Fill(Held, 11);
    TTestMap Copy;
    Copy.SetMapWidth(4);
    Copy.SetMapHeight(9);
    Copy.SetRecicled(true);
    Fill(Copy, 11);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        std::string File = Path("bad.map");
        WriteAll(File, C.Bytes);
        std::string Message = ErrorOf([&] { Held.LoadMap(File); });
        EXPECT_EQ(Message.rfind("Cannot load the map from \"" + File + "\": ", 0), 0u) << Message;
        EXPECT_NE(Message.find(C.Message), std::string::npos) << Message;
        ExpectSameMap(Held, Copy);
    }
    // Not a file at all.
    std::string Missing = Path("missing.map");
    EXPECT_EQ(ErrorOf([&] { Held.LoadMap(Missing); }), "Cannot load the map from \"" + Missing +
                                                           "\": Cannot open file \"" + Missing +
                                                           "\". No such file or directory");
    fs::create_directory(Path("folder.map"));
    EXPECT_NE(ErrorOf([&] { Held.LoadMap(Path("folder.map")); }).find("Is a directory"),
              std::string::npos);
    std::string Large = Path("large.map");
    WriteAll(Large, Good.substr(0, 4) + std::string(4000030, '\0'));
    EXPECT_NE(ErrorOf([&] { Held.LoadMap(Large); }).find("too large for a map"), std::string::npos);
    ExpectSameMap(Held, Copy);
}

TEST_F(MapFileTest, DevicesPipesAndFoldersAreRefusedWithoutReading) {
    TTestMap Held;
    Held.SetMapWidth(4);
    Held.SetMapHeight(3);
    Fill(Held, 3);
    TTestMap Copy;
    Copy.SetMapWidth(4);
    Copy.SetMapHeight(3);
    Fill(Copy, 3);
    const std::string Pipe = Path("pipe.map");
    ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0) << std::strerror(errno);
    fs::create_directory(Path("folder.map"));
    struct TCase {
        std::string File, Reason;
    } Cases[] = {{"/dev/zero", "Is a device, not a file"},
                 {"/dev/null", "Is a device, not a file"},
                 {Pipe, "Is a pipe, not a file"},
                 {Path("folder.map"), "Is a directory"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.File);
        const std::string Opening =
            "Cannot open file \"" + C.File + "\". " + C.Reason; // a pipe with no writer: no wait
        EXPECT_EQ(ErrorOf([&] { Held.LoadMap(C.File); }),
                  "Cannot load the map from \"" + C.File + "\": " + Opening);
        ExpectSameMap(Held, Copy);
        // The owner's format is opened the same way.
        bool Fired = false;
        Held.LoadFromFile = [&](const TFileName&, TFileStream*) { Fired = true; };
        EXPECT_EQ(ErrorOf([&] { Held.LoadMap(C.File); }), Opening);
        EXPECT_FALSE(Fired);
        Held.LoadFromFile = nullptr;
    }
}

// --- The owner's events ------------------------------------------------------------

TEST_F(MapFileTest, EventsGetTheFileOpenedForTheOwnersFormat) {
    TTestMap M;
    std::string File = Path("own.txt");
    std::string SavedName, LoadedName, Read;
    M.SaveToFile = [&](const TFileName& Name, TFileStream* S) {
        SavedName = Name;
        S->WriteBuffer("hello", 5);
    };
    M.SaveMap(File);
    EXPECT_EQ(SavedName, File);
    EXPECT_EQ(ReadAll(File), "hello");
    EXPECT_TRUE(StrayFiles(Dir).empty());
    M.LoadFromFile = [&](const TFileName& Name, TFileStream* S) {
        LoadedName = Name;
        Read.resize(static_cast<std::size_t>(S->GetSize()));
        S->ReadBuffer(Read.data(), static_cast<int64_t>(Read.size()));
    };
    M.LoadMap(File);
    EXPECT_EQ(LoadedName, File);
    EXPECT_EQ(Read, "hello");

    // A handler that fails leaves the old file and no temporary one.
    M.SaveToFile = [&](const TFileName&, TFileStream* S) {
        S->WriteBuffer("half", 4);
        throw EListError("the owner gave up");
    };
    EXPECT_EQ(ErrorOf([&] { M.SaveMap(File); }), "the owner gave up");
    EXPECT_EQ(ReadAll(File), "hello");
    EXPECT_TRUE(StrayFiles(Dir).empty());
    // Opening for the handler fails as a stream does.
    EXPECT_NE(ErrorOf([&] { M.LoadMap(Path("none")); }).find("Cannot open file"),
              std::string::npos);
}

// --- Saving that fails -----------------------------------------------------------------

// Runs Body in a child process and returns its exit status: 0 passed, 77
// skipped, anything else failed (the child says why on standard error).
template <typename F> int InChild(F&& Body) {
    std::fflush(nullptr);
    pid_t Pid = fork();
    if (Pid == 0) {
        int Code = 1;
        try {
            Code = Body();
        } catch (const std::exception& E) {
            std::fprintf(stderr, "child: %s\n", E.what());
        }
        std::fflush(nullptr);
        _exit(Code);
    }
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + WTERMSIG(Status);
}

// Saves a 40 x 40 map as the old file, then a 1000 x 1000 one over it:
// the second save must raise with Expect in its message and leave the old
// file whole and the folder without a temporary file. 0 on success.
int SaveOverFails(const std::string& Folder, const char* Expect) {
    TTestMap Old;
    Fill(Old, 1);
    std::string File = (fs::path(Folder) / "world.map").string();
    std::string Before = ReadAll(File);
    TTestMap New;
    New.SetMapWidth(1000);
    New.SetMapHeight(1000);
    Fill(New, 2);
    std::string Message;
    try {
        New.SaveMap(File);
        std::fprintf(stderr, "child: saving did not fail\n");
        return 1;
    } catch (const EMapFileError& E) {
        Message = E.what();
    }
    if (Message.rfind("Cannot save the map to \"" + File + "\": ", 0) != 0 ||
        Message.find(Expect) == std::string::npos) {
        std::fprintf(stderr, "child: unexpected message: %s\n", Message.c_str());
        return 1;
    }
    if (ReadAll(File) != Before) {
        std::fprintf(stderr, "child: the old file changed\n");
        return 1;
    }
    TTestMap Check;
    Check.LoadMap(File);
    if (Check.GetMapWidth() != 40 || Check.GetItem(5, 5) != Old.GetItem(5, 5)) {
        std::fprintf(stderr, "child: the old file does not load as it was\n");
        return 1;
    }
    if (!StrayFiles(Folder).empty()) {
        std::fprintf(stderr, "child: a temporary file is left: %s\n",
                     StrayFiles(Folder)[0].c_str());
        return 1;
    }
    return 0;
}

// A private mount namespace (as root, or as a user through a user
// namespace) in which Folder gets a small tmpfs of its own.
bool MountSmallTmpfs(const std::string& Folder, const char* Options) {
    if (unshare(CLONE_NEWNS) != 0) {
        uid_t Uid = getuid();
        gid_t Gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        auto Put = [](const char* File, const std::string& Text) {
            std::ofstream Out(File);
            Out << Text;
            return static_cast<bool>(Out);
        };
        Put("/proc/self/setgroups", "deny");
        if (!Put("/proc/self/uid_map", "0 " + std::to_string(Uid) + " 1") ||
            !Put("/proc/self/gid_map", "0 " + std::to_string(Gid) + " 1"))
            return false;
    }
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    return mount("none", Folder.c_str(), "tmpfs", 0, Options) == 0;
}

TEST_F(MapFileTest, SavingOntoAFullFileSystemKeepsTheOldFile) {
    std::string Small = Path("small");
    fs::create_directory(Small);
    int Code = InChild([&] {
        if (!MountSmallTmpfs(Small, "size=64k")) return 77;
        TTestMap Old;
        Fill(Old, 1);
        Old.SaveMap((fs::path(Small) / "world.map").string()); // 6.4 KB: fits
        return SaveOverFails(Small, "No space left on device");
    });
    if (Code == 77) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(Code, 0);
}

TEST_F(MapFileTest, SavingIntoAReadOnlyFolderKeepsTheOldFile) {
    std::string Folder = Path("readonly");
    fs::create_directory(Folder);
    TTestMap Old;
    Fill(Old, 1);
    Old.SaveMap((fs::path(Folder) / "world.map").string());
    std::string Before = ReadAll((fs::path(Folder) / "world.map").string());
    // A folder without write permission, for a user the permissions bind
    // (root is not bound: the child drops to "nobody" then).
    fs::permissions(Dir, fs::perms::all, fs::perm_options::add);
    fs::permissions(Folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    int Code = InChild([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
        return SaveOverFails(Folder, "Permission denied");
    });
    if (Code == 77) GTEST_SKIP() << "cannot drop root's privileges here";
    EXPECT_EQ(Code, 0);
    EXPECT_EQ(ReadAll((fs::path(Folder) / "world.map").string()), Before);

    // A file system mounted read-only binds root too.
    Code = InChild([&] {
        std::string Ro = Path("rofs");
        fs::create_directory(Ro);
        if (!MountSmallTmpfs(Ro, "size=1m")) return 77;
        TTestMap First;
        Fill(First, 1);
        First.SaveMap((fs::path(Ro) / "world.map").string());
        if (mount(nullptr, Ro.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return 77;
        return SaveOverFails(Ro, "Read-only file system");
    });
    if (Code == 77) GTEST_SKIP() << "no read-only file system can be mounted here";
    EXPECT_EQ(Code, 0);
}

TEST_F(MapFileTest, SavingIntoARemovedFolderFailsClearly) {
    std::string Folder = Path("gone");
    fs::create_directory(Folder);
    fs::remove(Folder);
    TTestMap M;
    std::string File = (fs::path(Folder) / "world.map").string();
    std::string Message = ErrorOf([&] { M.SaveMap(File); });
    EXPECT_EQ(Message.rfind("Cannot save the map to \"" + File + "\": ", 0), 0u) << Message;
    EXPECT_NE(Message.find("No such file or directory"), std::string::npos) << Message;
    EXPECT_FALSE(fs::exists(Folder));
}

// --- The temporary file --------------------------------------------------------------

// The name the next save of File gives its temporary file, from a save that
// shows its own (the owner's event sees the stream's name): the count in it
// one further.
std::string NextTempName(TTestMap& M, const std::string& File) {
    std::string Seen;
    M.SaveToFile = [&](const TFileName&, TFileStream* S) {
        Seen = S->GetFileName();
        S->WriteBuffer("x", 1);
    };
    M.SaveMap(File);
    M.SaveToFile = nullptr;
    const std::string Suffix = ".mapgame-tmp";
    EXPECT_EQ(Seen.rfind(File + ".", 0), 0u) << Seen;
    EXPECT_GT(Seen.size(), Suffix.size());
    if (Seen.size() <= File.size() + Suffix.size()) return "";
    const std::size_t Dash = Seen.rfind('-', Seen.size() - Suffix.size() - 1);
    if (Dash == std::string::npos || Dash < File.size() ||
        Seen.compare(Seen.size() - Suffix.size(), Suffix.size(), Suffix) != 0)
        return "";
    const std::string Count = Seen.substr(Dash + 1, Seen.size() - Suffix.size() - Dash - 1);
    const unsigned long long Next = std::stoull(Count, nullptr, 16) + 1;
    char Hex[32];
    std::snprintf(Hex, sizeof Hex, "%llx", Next);
    return Seen.substr(0, Dash + 1) + Hex + Suffix;
}

TEST_F(MapFileTest, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
    const std::string File = Path("linked.map");
    const std::string Victim = Path("victim");
    WriteAll(Victim, "the victim's own bytes");
    fs::permissions(Victim, fs::perms::owner_read | fs::perms::owner_write);
    TTestMap M;
    M.SetMapWidth(7);
    M.SetMapHeight(5);
    Fill(M, 8);
    enum TKind { Symbolic, Dangling, Hard };
    for (TKind Kind : {Symbolic, Dangling, Hard}) {
        SCOPED_TRACE(Kind);
        const std::string Temp = NextTempName(M, File);
        ASSERT_FALSE(Temp.empty());
        const std::string Nowhere = Path("nowhere");
        if (Kind == Symbolic) fs::create_symlink(Victim, Temp);
        if (Kind == Dangling) fs::create_symlink(Nowhere, Temp);
        if (Kind == Hard) fs::create_hard_link(Victim, Temp);
        M.SaveMap(File);
        // The link and what it names are as they were; the map is a file of
        // its own that loads.
        EXPECT_EQ(ReadAll(Victim), "the victim's own bytes");
        EXPECT_EQ(fs::status(Victim).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_FALSE(fs::exists(Nowhere));
        EXPECT_EQ(fs::symlink_status(Temp).type(),
                  Kind == Hard ? fs::file_type::regular : fs::file_type::symlink);
        EXPECT_EQ(fs::symlink_status(File).type(), fs::file_type::regular);
        EXPECT_EQ(fs::hard_link_count(Victim), Kind == Hard ? 2u : 1u);
        TTestMap L;
        L.LoadMap(File);
        ExpectSameMap(L, M);
        fs::remove(Temp);
    }
}

TEST_F(MapFileTest, TwoThreadsSavingOneFileEachSucceedWithAWholeFile) {
    const std::string File = Path("shared.map");
    TTestMap Maps[2];
    for (int K = 0; K < 2; ++K) {
        Maps[K].SetMapWidth(K ? 120 : 300);
        Maps[K].SetMapHeight(K ? 310 : 90);
        for (int32_t Y = 0; Y < Maps[K].GetMapHeight(); ++Y)
            for (int32_t X = 0; X < Maps[K].GetMapWidth(); ++X)
                Maps[K].SetItem(X, Y, 10 + K);
    }
    std::string Errors[2];
    for (int Round = 0; Round < 100; ++Round) {
        std::thread Savers[2];
        for (int K = 0; K < 2; ++K)
            Savers[K] = std::thread([&, K] {
                try {
                    Maps[K].SaveMap(File);
                } catch (const Exception& E) {
                    Errors[K] = E.what();
                }
            });
        for (std::thread& T : Savers)
            T.join();
        ASSERT_EQ(Errors[0], "") << "round " << Round;
        ASSERT_EQ(Errors[1], "") << "round " << Round;
        TTestMap L;
        ASSERT_NO_THROW(L.LoadMap(File)) << "round " << Round;
        const int K = L.GetItem(0, 0) - 10;
        ASSERT_TRUE(K == 0 || K == 1) << "round " << Round;
        ExpectSameMap(L, Maps[K]);
        ASSERT_TRUE(StrayFiles(Dir).empty()) << "round " << Round << ": " << StrayFiles(Dir)[0];
    }
}

TEST_F(MapFileTest, TheNextSaveRemovesWhatASaveKilledLeftAndNothingElse) {
    const std::string File = Path("world.map");
    TTestMap M;
    M.SetMapWidth(1000);
    M.SetMapHeight(1000);
    Fill(M, 4);
    // A save killed while it writes: the owner's handler has written part
    // of the file, tells so and waits to be killed.
    int Ready[2];
    ASSERT_EQ(pipe(Ready), 0);
    std::fflush(nullptr);
    const pid_t Pid = fork();
    ASSERT_GE(Pid, 0);
    if (Pid == 0) {
        close(Ready[0]);
        M.SaveToFile = [&](const TFileName&, TFileStream* S) {
            const std::string Part(1 << 20, 'p');
            S->WriteBuffer(Part.data(), static_cast<int64_t>(Part.size()));
            if (write(Ready[1], "w", 1) != 1) _exit(4);
            for (;;)
                pause();
        };
        try {
            M.SaveMap(File);
        } catch (...) {
        }
        _exit(3);
    }
    close(Ready[1]);
    char Byte = 0;
    ASSERT_EQ(read(Ready[0], &Byte, 1), 1) << "the saving child did not write";
    close(Ready[0]);
    kill(Pid, SIGKILL);
    int Status = 0;
    waitpid(Pid, &Status, 0);
    ASSERT_TRUE(WIFSIGNALED(Status));
    const std::vector<std::string> Left = StrayFiles(Dir);
    ASSERT_EQ(Left.size(), 1u);
    EXPECT_EQ(fs::file_size(Path(Left[0])), 1u << 20);

    // Beside it, names of the same shape that are not leftovers of a save
    // of this file: each stays as it is.
    const std::string Victim = Path("victim");
    WriteAll(Victim, "kept");
    const std::string Symlink = File + ".1-2.mapgame-tmp", Hard = File + ".1-3.mapgame-tmp",
                      Folder = File + ".1-4.mapgame-tmp", Other = Path("other.map.1-5.mapgame-tmp"),
                      NotHex = File + ".zz.mapgame-tmp", Fresh = File + ".1-6.mapgame-tmp",
                      Held = File + ".1-7.mapgame-tmp";
    fs::create_symlink(Victim, Symlink);
    fs::create_hard_link(Victim, Hard);
    fs::create_directory(Folder);
    WriteAll(Other, "another map's");
    WriteAll(NotHex, "not one of the names");
    WriteAll(Fresh, ""); // just made by a save at work, not yet written to
    WriteAll(Held, "a save at work");
    const int HeldHandle = open(Held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(HeldHandle, 0);
    ASSERT_EQ(flock(HeldHandle, LOCK_EX | LOCK_NB), 0);

    M.SaveMap(File);
    EXPECT_FALSE(fs::exists(Path(Left[0])));
    for (const std::string& Name : {Symlink, Hard, Folder, Other, NotHex, Fresh, Held})
        EXPECT_TRUE(fs::exists(fs::symlink_status(Name))) << Name;
    EXPECT_EQ(ReadAll(Victim), "kept");
    EXPECT_EQ(ReadAll(Held), "a save at work");
    close(HeldHandle);
    TTestMap L;
    L.LoadMap(File);
    ExpectSameMap(L, M);
}

TEST_F(MapFileTest, ASaveThatFailsAtTheRenameLeavesNoTemporaryFile) {
    // A folder that is not empty has the map's name: the rename fails.
    const std::string File = Path("taken.map");
    fs::create_directory(File);
    WriteAll((fs::path(File) / "inside").string(), "x");
    TTestMap M;
    const std::string Message = ErrorOf([&] { M.SaveMap(File); });
    EXPECT_EQ(Message.rfind("Cannot save the map to \"" + File + "\": ", 0), 0u) << Message;
    EXPECT_TRUE(StrayFiles(Dir).empty());
    EXPECT_EQ(ReadAll((fs::path(File) / "inside").string()), "x");
}

// --- Killed while saving ------------------------------------------------------------------

// A child saves over and over, by turns a map of 1000 x 1000 with every
// cell 1 and one of 300 x 500 with every cell 2. Killed at a random moment
// after it starts saving, it leaves a file that loads whole: the first file
// or one of the two maps, every cell alike. Rounds go on for 20 s at most
// (at least 5), so a slow build under load stays within its time.
TEST_F(MapFileTest, KilledWhileSavingLeavesTheOldFileOrTheNewOneWhole) {
    std::string File = Path("killed.map");
    {
        TTestMap First;
        First.SaveMap(File); // 40 x 40 of zeros
    }
    // Both maps made before the children are forked, which save them as
    // they are.
    TTestMap Maps[2];
    for (int K = 0; K < 2; ++K) {
        Maps[K].SetMapWidth(K ? 300 : 1000);
        Maps[K].SetMapHeight(K ? 500 : 1000);
        for (int32_t Y = 0; Y < Maps[K].GetMapHeight(); ++Y)
            for (int32_t X = 0; X < Maps[K].GetMapWidth(); ++X)
                Maps[K].SetItem(X, Y, 1 + K);
    }
    // The kills come at random within three saves' time, as long as saving
    // takes in this build.
    auto Start = std::chrono::steady_clock::now();
    Maps[0].SaveMap(Path("timing.map"));
    const auto Save = std::chrono::steady_clock::now() - Start;
    fs::remove(Path("timing.map"));
    const useconds_t Window = static_cast<useconds_t>(
        3 * std::chrono::duration_cast<std::chrono::microseconds>(Save).count() + 1000);
    std::mt19937 Rng(20261217);
    int Rounds = 0, Changed = 0, Interrupted = 0;
    int32_t Last = 0;
    for (; Rounds < 30; ++Rounds) {
        if (Rounds >= 5 && std::chrono::steady_clock::now() - Start > std::chrono::seconds(20))
            break;
        int Ready[2];
        ASSERT_EQ(pipe(Ready), 0);
        std::fflush(nullptr);
        pid_t Pid = fork();
        ASSERT_GE(Pid, 0);
        if (Pid == 0) {
            close(Ready[0]);
            if (write(Ready[1], "r", 1) != 1) _exit(4);
            for (int K = Rounds % 2;; K ^= 1) {
                try {
                    Maps[K].SaveMap(File);
                } catch (...) {
                    _exit(3);
                }
            }
        }
        close(Ready[1]);
        char Byte = 0;
        ASSERT_EQ(read(Ready[0], &Byte, 1), 1) << "the saving child did not start";
        close(Ready[0]);
        usleep(static_cast<useconds_t>(Rng() % Window));
        kill(Pid, SIGKILL);
        int Status = 0;
        waitpid(Pid, &Status, 0);
        ASSERT_TRUE(WIFSIGNALED(Status)) << "the saving child stopped on its own";
        TTestMap L;
        ASSERT_NO_THROW(L.LoadMap(File)) << "round " << Rounds;
        int32_t V = L.GetItem(0, 0);
        bool Sizes = (V == 0 && L.GetMapWidth() == 40 && L.GetMapHeight() == 40) ||
                     (V == 1 && L.GetMapWidth() == 1000 && L.GetMapHeight() == 1000) ||
                     (V == 2 && L.GetMapWidth() == 300 && L.GetMapHeight() == 500);
        EXPECT_TRUE(Sizes) << L.GetMapWidth() << " x " << L.GetMapHeight() << " of " << V;
        int Differ = 0;
        for (int32_t Y = 0; Y < L.GetMapHeight(); ++Y)
            for (int32_t X = 0; X < L.GetMapWidth(); ++X)
                Differ += L.GetItem(X, Y) != V;
        EXPECT_EQ(Differ, 0) << "round " << Rounds;
        Changed += V != Last;
        Last = V;
        // The temporary file of a save cut short may stay; it is not the map.
        for (const std::string& Name : StrayFiles(Dir)) {
            ++Interrupted;
            fs::remove(fs::path(Dir) / Name);
        }
    }
    // How many rounds ran, how often the file was another after one, and
    // how often the kill came during a save.
    RecordProperty("Rounds", Rounds);
    RecordProperty("KillWindowMicroseconds", static_cast<int>(Window));
    RecordProperty("RoundsWithAnotherFile", Changed);
    RecordProperty("SavesCutShort", Interrupted);
}

} // namespace
