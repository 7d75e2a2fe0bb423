/*
 * Tests the platform file operations against real folders made under a TempDir. They cover mask
 * matching, listing, atomic writes (through links, onto read-only targets, into folders that
 * refuse new files), piecewise copying with a pump, deferred flushing under FlushTogether,
 * attributes, whole-file reads into a reused buffer, backups, path expansion and forced folder
 * creation. Each test builds its own tree, so none depends on another's order. POSIX-only cases
 * (links, permission bits, other users) sit under #ifndef _WIN32.
 */
#include "platform/files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>

#include "base/error.h"
#include "platform/file_io.h"
#include "testsupport/ordinary_user.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

using testsupport::ModeOf;
using testsupport::ReadAll;
using testsupport::TempDir;

// "C**.dproj" acts as a single star, which may match nothing, so "C.dproj" passes. The last case
// has no 'c' to find, so it makes Glob backtrack across many stars without recursing.
TEST(MatchesMask, WildcardsWithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool want;
  } cases[] = {
      {"CGNABC.dproj", "C**.dproj", true},   {"cgnabc.DPROJ", "C**.dproj", true},
      {"MGNABC.dproj", "C**.dproj", false},  {"C.dproj", "C**.dproj", true},
      {"CGNABC.dproj.bak", "C**.dproj", false}, {"CGNABC.dpr", "C**.dproj", false},
      {"anything", "*.*", true},             {"noext", "*.*", true},
      {"a1c", "a?c", true},                  {"ac", "a?c", false},
      {"aaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
  };
  // "*.*" matches "noext" only because MatchesMask accepts that mask outright, before Glob runs.
  for (const auto& c : cases)
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.want) << c.name << " vs " << c.mask;
}

TEST(ListDirectory, ListsFilesAndFoldersAndSkipsDots) {
  TempDir t;
  t.Write("a.txt", "x");
  t.MakeDir("sub");
  auto entries = ListDirectory(t.path());
  ASSERT_EQ(entries.size(), 2u);
  // ListDirectory returns the users' sort order (base::NameSortKey), not byte order, so the test
  // sorts by name before indexing.
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  EXPECT_EQ(entries[0].name, "a.txt");
  EXPECT_FALSE(entries[0].is_dir);
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].is_dir);
  EXPECT_FALSE(entries[1].plain_file);
  // A missing folder gives an empty list, because SearchDirectory clears the entries when the read
  // fails.
  EXPECT_TRUE(ListDirectory(t.Path("missing")).empty());
}

#ifndef _WIN32
// The source checks take plain_file for what a look at the entry would say.
TEST(ListDirectory, TellsPlainFilesFromLinks) {
  TempDir t;
  t.Write("a.txt", "x");
  // b.txt is a link to a regular file, so it must be neither plain_file nor is_dir.
  ASSERT_EQ(::symlink(t.Path("a.txt").c_str(), t.Path("b.txt").c_str()), 0);
  auto entries = ListDirectory(t.path());
  ASSERT_EQ(entries.size(), 2u);
  std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
  EXPECT_TRUE(entries[0].plain_file);
  EXPECT_FALSE(entries[1].plain_file);
  EXPECT_FALSE(entries[1].is_dir);
}
#endif

TEST(WriteFileAtomic, ReplacesContentKeepsPermissionsAndLeavesNoTemporary) {
  TempDir t;
  std::string f = t.Write("p.dproj", "old");
#ifndef _WIN32
  ::chmod(f.c_str(), 0640);
#endif
  WriteFileAtomic(f, "new content");
  EXPECT_EQ(ReadAll(f), "new content");
#ifndef _WIN32
  EXPECT_EQ(ModeOf(f), 0640u);
#endif
  // One entry means no temporary file was left beside the target after the rename.
  EXPECT_EQ(ListDirectory(t.path()).size(), 1u);

  std::string fresh = t.Path("fresh.txt");
  // Empty content still creates the file.
  WriteFileAtomic(fresh, "");
  EXPECT_TRUE(FileExists(fresh));
  EXPECT_EQ(ReadAll(fresh), "");
}

TEST(WriteFileAtomic, RefusesReadOnlyTargetsAndMissingFolders) {
  TempDir t;
  std::string f = t.Write("ro.dproj", "keep");
  ASSERT_TRUE(SetFileAttributeReadOnly(f).ok());
  try {
    WriteFileAtomic(f, "lost");
    FAIL() << "a read-only file was overwritten";
  } catch (const base::EFCreateError& e) {
    // The EFCreateError message must name the path that was refused.
    EXPECT_NE(std::string(e.what()).find(f), std::string::npos);
  }
  EXPECT_EQ(ReadAll(f), "keep");
  EXPECT_THROW(WriteFileAtomic(t.Path("gone/x.txt"), "x"), base::EFCreateError);
  // A folder where the file goes stays a folder, with nothing left beside it.
  t.Write("carpeta/dentro.txt", "x");
  // A folder at the target fails both WriteFileAtomic and CopyFile and keeps its contents; the
  // count of 2 is ro.dproj and carpeta, with nothing left behind.
  EXPECT_THROW(WriteFileAtomic(t.Path("carpeta"), "x"), base::EFCreateError);
  EXPECT_FALSE(CopyFile(f, t.Path("carpeta")).ok());
  EXPECT_TRUE(FileExists(t.Path("carpeta/dentro.txt")));
  EXPECT_EQ(ListDirectory(t.path()).size(), 2u);
}

// Symbolic links, permission bits and other users are POSIX matters here:
// Windows lets an ordinary user make no symbolic link.
#ifndef _WIN32
TEST(WriteFileAtomic, WritesThroughLinksAndKeepsThem) {
  TempDir t;
  const std::string shared = t.Write("compartido/Paquel.ini", "old");
  ::chmod(shared.c_str(), 0640);
  // A relative link, reached through a second link given by an absolute path.
  ASSERT_EQ(::symlink("compartido/Paquel.ini", t.Path("enlace").c_str()), 0);
  t.MakeDir("bin");
  // The chain is bin/Paquel.ini, then the absolute link enlace, then the relative
  // compartido/Paquel.ini; the write must reach the end and leave both links as links.
  ASSERT_EQ(::symlink(t.Path("enlace").c_str(), t.Path("bin/Paquel.ini").c_str()), 0);

  WriteFileAtomic(t.Path("bin/Paquel.ini"), "new");
  EXPECT_EQ(ReadAll(shared), "new");
  EXPECT_EQ(ModeOf(shared), 0640u);
  struct stat st;
  ASSERT_EQ(::lstat(t.Path("bin/Paquel.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat(t.Path("enlace").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // Only the target remains in compartido, so the temporary file made beside the final target was
  // renamed away.
  EXPECT_EQ(ListDirectory(t.Path("compartido")).size(), 1u);

  // A link whose target does not exist yet gets it created.
  ASSERT_EQ(::symlink("nuevo.txt", t.Path("compartido/pendiente").c_str()), 0);
  // The link is dangling, so the write creates the file it names.
  WriteFileAtomic(t.Path("compartido/pendiente"), "x");
  EXPECT_EQ(ReadAll(t.Path("compartido/nuevo.txt")), "x");

  // A copy made onto a link replaces the link: it never writes elsewhere.
  const std::string from = t.Write("origen.txt", "copia");
  // CopyFile replaces the link itself, so shared keeps "new" and bin/Paquel.ini becomes a regular
  // file.
  ASSERT_TRUE(CopyFile(from, t.Path("bin/Paquel.ini")).ok());
  EXPECT_EQ(ReadAll(shared), "new");
  ASSERT_EQ(::lstat(t.Path("bin/Paquel.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(WriteFileAtomic, WritesInPlaceWhereNoFileMayBeCreated) {
  TempDir t;
  const std::string dir = t.MakeDir("arbol");
  const std::string f = t.Write("arbol/CGNABC.dproj", "old");
  ::chmod(t.path().c_str(), 0755);
  ::chmod(f.c_str(), 0666);
  ::chmod(dir.c_str(), 0555);  // the file may be written, nothing created
  // The writes run as an ordinary user because permission bits do not stop root. With arbol at
  // 0555 and the file at 0666, the first write falls back to rewriting in place, and the new file
  // is refused with EACCES.
  const std::string out = testsupport::AsOrdinaryUser([&] {
    std::string said;
    try {
      WriteFileAtomic(f, "new");
      said = "written";
    } catch (const base::EFCreateError& e) {
      said = e.what();
    }
    // A file that does not exist cannot be made here either.
    try {
      WriteFileAtomic(dir + "/otro.txt", "x");
      said += ", created";
    } catch (const base::EFCreateError& e) {
      said += std::string(", ") + e.what();
    }
    return said;
  });
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(out, "written, Cannot create file \"" + dir + "/otro.txt\". Permission denied");
  EXPECT_EQ(ReadAll(f), "new");
  EXPECT_EQ(ListDirectory(dir).size(), 1u);
}

#endif

TEST(CopyFile, CopiesInPiecesCallingThePumpAndKeepsPermissions) {
  TempDir t;
  // 3 MiB plus 123 bytes in 1 MiB pieces gives reads of 1, 1, 1 MiB and 123 bytes. That is four
  // pump calls; the final zero read calls none. The i*7 pattern shows any piece written at the
  // wrong offset.
  std::string big(3 * (1u << 20) + 123, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  const std::string from = t.Write("MGNABCDE.exe", big);
#ifndef _WIN32
  ::chmod(from.c_str(), 0750);
#endif
  int pumps = 0;
  ASSERT_TRUE(CopyFile(from, t.Path("destino.exe"), [&] { ++pumps; }).ok());
  EXPECT_EQ(ReadAll(t.Path("destino.exe")), big);
#ifndef _WIN32
  EXPECT_EQ(ModeOf(t.Path("destino.exe")), 0750u);
#endif
  EXPECT_EQ(pumps, 4);
#ifndef _WIN32
  // A copy onto an older one has the source's permissions, not the older's.
  ::chmod(t.Path("destino.exe").c_str(), 0600);
  const std::string other = t.Write("otro.exe", "x");
  ::chmod(other.c_str(), 0640);
  ASSERT_TRUE(CopyFile(other, t.Path("destino.exe")).ok());
  EXPECT_EQ(ReadAll(t.Path("destino.exe")), "x");
  // The mode comes from the source through SetMode, not from the replaced file.
  EXPECT_EQ(ModeOf(t.Path("destino.exe")), 0640u);
#endif
  const Status missing = CopyFile(t.Path("no-existe"), t.Path("otro"), [&] { ++pumps; });
  EXPECT_FALSE(missing.ok());
  // Open fails before any FileReplacement exists, so the system's ENOENT status is returned and no
  // target file is made.
  EXPECT_EQ(missing.message(), Status::FromSystem(ENOENT).message());
  EXPECT_FALSE(FileExists(t.Path("otro")));
  EXPECT_FALSE(CopyFile(t.path(), t.Path("carpeta")).ok());  // a folder is no file to copy
}

// Files put in place under a FlushTogether are there at once, flushed at
// Flush; one deleted or replaced meanwhile is no failure, and nested ones
// leave the outer one in force.
TEST(FlushTogether, FilesAreInPlaceAtOnceAndTheFlushPassesOverDeletedOnes) {
  TempDir t;
  t.MakeDir("sub");
  {
    FlushTogether outer;
    ASSERT_EQ(FlushTogether::Current(), &outer);
    EXPECT_TRUE(FlushTogether::Deferred());
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) {
      // Even i go to the top folder and odd i to sub, so sub gets ten files.
      files.push_back(t.Path((i % 2 ? "sub/f" : "f") + std::to_string(i) + ".sdml"));
      WriteFileAtomic(files.back(), "content " + std::to_string(i));
    }
    // Under deferral each file is already readable in place before any Flush.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ReadAll(files[i]), "content " + std::to_string(i));
    ASSERT_TRUE(DeleteFile(files[3]).ok());
    ASSERT_TRUE(DeleteFile(files[4]).ok());
    // Replacing follows the same rules as a file flushed on its own.
#ifndef _WIN32
    ::chmod(files[5].c_str(), 0640);
#endif
    WriteFileAtomic(files[5], "again");
#ifndef _WIN32
    EXPECT_EQ(ModeOf(files[5]), 0640u);
#endif
    ASSERT_TRUE(SetFileAttributeReadOnly(files[6]).ok());
    EXPECT_THROW(WriteFileAtomic(files[6], "lost"), base::EFCreateError);
    // A read-only target refuses a copy as well as a write, deferred or not.
    EXPECT_FALSE(CopyFile(files[0], files[6]).ok());
    EXPECT_EQ(ReadAll(files[6]), "content 6");
    ASSERT_TRUE(SetFileAttributeNormal(files[6]).ok());
    EXPECT_THROW(WriteFileAtomic(t.Path("sub"), "x"), base::EFCreateError);
    {
      FlushTogether inner;
      // The nested FlushTogether becomes Current until its scope ends, then outer is restored.
      EXPECT_EQ(FlushTogether::Current(), &inner);
      ASSERT_TRUE(CopyFile(files[0], t.Path("copia.sdml")).ok());
      EXPECT_TRUE(inner.Flush().ok());
    }
    EXPECT_EQ(FlushTogether::Current(), &outer);
    const Status flushed = outer.Flush();
    EXPECT_TRUE(flushed.ok()) << flushed.message();
    // A second Flush finds nothing pending and still succeeds.
    EXPECT_TRUE(outer.Flush().ok());  // nothing left to flush
    EXPECT_EQ(ReadAll(files[5]), "again");
    EXPECT_EQ(ReadAll(t.Path("copia.sdml")), "content 0");
  }
  EXPECT_EQ(FlushTogether::Current(), nullptr);
  // Once the outer scope ends, nothing is current and writes are no longer deferred.
  EXPECT_FALSE(FlushTogether::Deferred());
  // Sub held ten files and files[3] was deleted, so nine entries means no temporary file survived
  // the flush.
  EXPECT_EQ(ListDirectory(t.Path("sub")).size(), 9u);  // no temporary file left
}

TEST(FileAttributes, ReadOnlyAndNormal) {
  TempDir t;
  std::string f = t.Write("a.txt", "x");
  EXPECT_FALSE(GetFileAttributes(f)->read_only);
  EXPECT_TRUE(SetFileAttributeReadOnly(f).ok());
  EXPECT_TRUE(GetFileAttributes(f)->read_only);
#ifndef _WIN32
  // On POSIX, read-only means every write bit (0222) is cleared.
  EXPECT_EQ(ModeOf(f) & 0222, 0u);
#endif
  EXPECT_TRUE(SetFileAttributeNormal(f).ok());
  EXPECT_FALSE(GetFileAttributes(f)->read_only);
  EXPECT_FALSE(GetFileAttributes(t.Path("missing")).has_value());
  // A failure carries the system's error code, here ENOENT.
  EXPECT_EQ(SetFileAttributeNormal(t.Path("missing")).code(), ENOENT);
}

TEST(ReadFileBytes, FailsWithThePathForMissingFilesAndFolders) {
  TempDir t;
  EXPECT_THROW(ReadFileBytes(t.Path("missing")), base::EFOpenError);
  EXPECT_THROW(ReadFileBytes(t.path()), base::EFOpenError);
  // Bytes come back unchanged, including an embedded NUL.
  EXPECT_EQ(ReadFileBytes(t.Write("b", std::string("a\0b", 3))), std::string("a\0b", 3));
}

TEST(ReadFileBytes, IntoABufferThatServesFileAfterFile) {
  TempDir t;
  const std::string big(200000, 'x'), small = "ab\r\ncd";
  // The buffer starts with old text, to show each read replaces rather than appends.
  std::string buffer = "left from before";
  ReadFileBytes(t.Write("small", small), buffer);
  EXPECT_EQ(buffer, small);
  // 200000 bytes is more than the 65536 start of the listed-file read, so the buffer must grow.
  ReadFileBytes(t.Write("big", big), buffer);
  EXPECT_EQ(buffer, big);
  ReadFileBytes(t.Write("empty", ""), buffer);
  // An empty file shrinks the buffer to zero.
  EXPECT_EQ(buffer, "");
  ReadFileBytes(t.Path("small"), buffer);
  EXPECT_EQ(buffer, small);
  EXPECT_THROW(ReadFileBytes(t.Path("missing"), buffer), base::EFOpenError);
}

TEST(KeepAsBackup, CopiesOverAnOlderBackup) {
  TempDir t;
  std::string f = t.Write("Tornel.xml", "<broken");
  t.Write("Tornel.xml.bak", "older");
  EXPECT_TRUE(KeepAsBackup(f).ok());
  EXPECT_EQ(ReadAll(f + ".bak"), "<broken");
  // A missing file fails because there is nothing to keep.
  EXPECT_FALSE(KeepAsBackup(t.Path("none.xml")).ok());
}

TEST(ExpandFileName, ResolvesAgainstTheCurrentFolderInText) {
  std::string cwd = CurrentDirectory();
  ASSERT_FALSE(cwd.empty());
  struct Case {
    std::string path;
    std::string want;
  } cases[] = {
#ifdef _WIN32
      {"C:\\src\\.\\GN\\..\\CGN", "C:\\src\\CGN"},
      {"C:/src/CGN/", "C:\\src\\CGN\\"},
      {"sub/x", cwd + "\\sub\\x"},
#else
      {"/src/./GN/../CGN", "/src/CGN"},
      {"/src/CGN/", "/src/CGN/"},
      {"/..", "/"},
      {"sub/x", cwd + "/sub/x"},
#endif
      {".", cwd},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandFileName(c.path), c.want) << c.path;
}

TEST(ForceDirectories, CreatesEveryLevel) {
  TempDir t;
  EXPECT_TRUE(ForceDirectories(t.Path("a/b/c")).ok());
  EXPECT_TRUE(DirectoryExists(t.Path("a/b/c")));
  // A trailing delimiter is dropped, and a folder that already exists is success.
  EXPECT_TRUE(ForceDirectories(t.Path("a/b/c/")).ok());
}

}  // namespace
}  // namespace platform
