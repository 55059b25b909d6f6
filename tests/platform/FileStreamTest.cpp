// TFileStream on real files: its modes, reads and writes, positions and
// sizes, and the errors of opening, reading and writing.
#include <mapgame/controls/Classes.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace mapgame;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh directory from mkdtemp. TearDown removes it with all its contents. The
// error_code overload keeps a failed removal from throwing.
class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so it needs the writable buffer from data().
        std::string Pattern = (fs::temp_directory_path() / "mapgame-stream-XXXXXX").string();
        ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
        Dir = Pattern;
    }
    void TearDown() override {
        std::error_code Ec;
        fs::remove_all(Dir, Ec);
    }
    std::string Path(const std::string& Name) const { return (fs::path(Dir) / Name).string(); }
    std::string Dir;
};

// The file is read as raw bytes; a file that cannot be opened yields "".
std::string ReadAll(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The test traces the positions. Writing 11 bytes leaves the position at 11. Seek(-5, soEnd) gives
// 11 - 5 = 6, and Seek(-1, soCurrent) gives 5. Reading 100 bytes from 5 returns the 6 that remain.
// SetSize(5) truncates the file and pulls the position from 11 back to 5.
TEST_F(FileStreamTest, CreateWriteSeekReadAndSize) {
    std::string F = Path("a.bin");
    {
        TFileStream S(F, fmCreate);
        EXPECT_EQ(S.GetFileName(), F);
        EXPECT_EQ(S.GetSize(), 0);
        S.WriteBuffer("hello world", 11);
        EXPECT_EQ(S.GetPosition(), 11);
        EXPECT_EQ(S.GetSize(), 11);
        EXPECT_EQ(S.GetPosition(), 11); // GetSize leaves the position
        S.SetPosition(6);
        char Buf[5] = {};
        S.ReadBuffer(Buf, 5);
        EXPECT_EQ(std::string(Buf, 5), "world");
        EXPECT_EQ(S.Seek(-5, soEnd), 6);
        EXPECT_EQ(S.Seek(-1, soCurrent), 5);
        char Big[100] = {};
        EXPECT_EQ(S.Read(Big, 100), 6); // fewer than asked at the end
        EXPECT_EQ(std::string(Big, 6), " world");
        EXPECT_EQ(S.Read(Big, 1), 0);
        EXPECT_EQ(S.Read(Big, -3), 0);
        S.SetSize(5);
        EXPECT_EQ(S.GetSize(), 5);
        EXPECT_EQ(S.GetPosition(), 5);
        S.Flush();
    }
    EXPECT_EQ(ReadAll(F), "hello");
    // fmCreate replaces; read-write opens as it is.
    {
        TFileStream S(F, fmOpenReadWrite);
        EXPECT_EQ(S.GetSize(), 5);
        S.Seek(0, soEnd);
        S.WriteBuffer("!", 1);
    }
    EXPECT_EQ(ReadAll(F), "hello!");
    { TFileStream S(F, fmCreate); }
    EXPECT_EQ(ReadAll(F), "");
}

TEST_F(FileStreamTest, BuffersRaiseOnShortReadsAndWrites) {
    std::string F = Path("b.bin");
    {
        TFileStream S(F, fmCreate);
        S.WriteBuffer("abc", 3);
    }
    TFileStream R(F, fmOpenRead);
    char Buf[8];
    try {
        // Only 3 bytes exist, so asking for 4 must raise rather than return a short count.
        R.ReadBuffer(Buf, 4);
        FAIL() << "no error";
    } catch (const EReadError& E) {
        EXPECT_STREQ(E.what(), "Stream read error");
    }
    // A read-only stream cannot be written.
    EXPECT_EQ(R.Write("x", 1), -1);
    try {
        R.WriteBuffer("x", 1);
        FAIL() << "no error";
    } catch (const EWriteError& E) {
        EXPECT_STREQ(E.what(), "Stream write error");
    }
    R.ReadBuffer(Buf, 0); // nothing asked, nothing raised
}

TEST_F(FileStreamTest, WritingOntoAFullDeviceRaises) {
    // On Linux, every write to /dev/full fails with no space left; the test is skipped where that
    // device is absent.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    TFileStream S("/dev/full", fmOpenWrite);
    EXPECT_THROW(S.WriteBuffer("data", 4), EWriteError);
}

// The wording says "create" for fmCreate and "open" otherwise, followed by the file name in quotes
// and the reason.
TEST_F(FileStreamTest, OpeningFailuresNameTheFileAndTheReason) {
    fs::create_directory(Path("folder"));
    struct TCase {
        std::string Name;
        uint16_t Mode;
        std::string Message;
    } Cases[] = {
        {Path("missing"), fmOpenRead,
         "Cannot open file \"" + Path("missing") + "\". No such file or directory"},
        {Path("missing"), fmOpenReadWrite,
         "Cannot open file \"" + Path("missing") + "\". No such file or directory"},
        {Path("no/such/folder"), fmCreate,
         "Cannot create file \"" + Path("no/such/folder") + "\". No such file or directory"},
        {Path("folder"), fmOpenRead, "Cannot open file \"" + Path("folder") + "\". Is a directory"},
        {Path("folder"), fmCreate, "Cannot create file \"" + Path("folder") + "\". Is a directory"},
        // Reading takes regular files only, and never waits on a pipe.
        {"/dev/zero", fmOpenRead, "Cannot open file \"/dev/zero\". Is a device, not a file"},
        {Path("pipe"), fmOpenRead,
         "Cannot open file \"" + Path("pipe") + "\". Is a pipe, not a file"},
    };
    // The FIFO is made after the cases are built and before any of them is opened. Opening a FIFO
    // for reading would otherwise block until a writer appears.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Message);
        try {
            TFileStream S(C.Name, C.Mode);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& E) {
            EXPECT_EQ(E.what(), C.Message);
        }
    }
}

// fmCreate | fmExclusive must refuse an existing file, a symlink to it, a dangling symlink and a
// hard link, each with "File exists".
TEST_F(FileStreamTest, ExclusiveCreationTakesNoNameThatExistsAndHoldsALock) {
    const std::string Victim = Path("victim");
    // The temporary stream writes "kept" and closes at the end of the statement.
    std::ofstream(Victim) << "kept";
    fs::create_symlink(Victim, Path("symlink"));
    fs::create_symlink(Path("nowhere"), Path("dangling"));
    fs::create_hard_link(Victim, Path("hard"));
    for (const char* Name : {"victim", "symlink", "dangling", "hard"}) {
        SCOPED_TRACE(Name);
        try {
            TFileStream S(Path(Name), fmCreate | fmExclusive);
            ADD_FAILURE() << "no error";
        } catch (const EFOpenError& E) {
            EXPECT_EQ(E.what(), "Cannot create file \"" + Path(Name) + "\". File exists");
        }
    }
    EXPECT_EQ(ReadAll(Victim), "kept");
    // The dangling link's target was not created through the link.
    EXPECT_FALSE(fs::exists(Path("nowhere")));
    // A new name: made, written, and locked while the stream lives.
    const std::string Made = Path("new");
    {
        TFileStream S(Made, fmCreate | fmExclusive);
        S.WriteBuffer("abc", 3);
        const int Other = open(Made.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(Other, 0);
        // LOCK_NB makes flock fail at once while the stream holds its lock, instead of waiting.
        EXPECT_NE(flock(Other, LOCK_EX | LOCK_NB), 0);
        close(Other);
    }
    EXPECT_EQ(ReadAll(Made), "abc");
    const int Other = open(Made.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(Other, 0);
    // With the stream destroyed, its lock is gone and the same request succeeds.
    EXPECT_EQ(flock(Other, LOCK_EX | LOCK_NB), 0);
    close(Other);
}

} // namespace
