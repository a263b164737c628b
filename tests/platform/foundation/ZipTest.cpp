// Installing an archive into a folder that may hold the user's files: the
// first start, a start after an interrupted one, a start over learned data,
// archives that are damaged, do not match their list or try to write outside
// the folder, damaged files in the home, a newer archive, two installers on
// one home, the installation lock and who is told they do not hold it,
// archives that cost too much or are no file at all, updates through links
// and onto other file systems, a full or read-only disk, and what reaches
// the disk before a swap.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <thread>

#include "platform/foundation/Zip.h"
#include "tests/platform/foundation/TestHelpers.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Processes.h"
#include "tests/support/TestSupport.h"

namespace {

// While armed, this process's syncs and renames are recorded in order, as a
// trace of its system calls would show them, and the sync of one path, a
// rename to or from one or the listing of a folder fails as a failing disk
// makes it fail; renames may find a file system that cannot swap or refuse
// to replace. Every other call goes to the system's own.
struct DiskTrace {
  struct Event {
    bool sync = false;  // a sync of `path`, or a rename of `from` to `path`
    std::string path;
    std::string from;
  };
  std::vector<Event> events;
  // The sync of the path that ends in "/" + this fails with EIO.
  std::string failing;
  // A rename to the path that ends in "/" + this fails with EIO.
  std::string failingMove;
  // A rename from the path that ends in "/" + this fails with EIO.
  std::string failingMoveFrom;
  // renameat2 with any of these flags fails with EINVAL, as on a file
  // system that does not have them.
  unsigned unsupportedRenames = 0;
  // Just before a rename to the path that ends in "/" + this, `meanwhile`
  // runs: another process makes the file in between.
  std::string racedMove;
  // The `brokenAt`-th listing of the folder whose path ends in "/" + this
  // (".extract-": of an installation's temporary folder) fails with EIO
  // after its first entry, as a folder read part way does.
  std::string brokenListing;
  int brokenAt = 0;
  DIR* broken = nullptr;
  bool brokenHandedOne = false;
  // Counts down the listings of an installation's temporary folder: the one
  // that brings it to 0 fails with EIO.
  int failingListing = 0;
  // Called as the failure comes: what another process does meanwhile.
  std::function<void()> meanwhile;
};

DiskTrace* g_trace = nullptr;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

std::string PathOfDescriptor(int descriptor) {
  char path[4096];
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

// Whether the path `path` ends in "/" + `end`, which is not empty.
bool EndsIn(const std::string& path, const std::string& end) {
  return !end.empty() && path.ends_with("/" + end);
}

// Fails with EIO, after what happens meanwhile.
int Fail() {
  if (g_trace->meanwhile) g_trace->meanwhile();
  errno = EIO;
  return -1;
}

// Makes a rename of `from` to `to` that `rename` does, and records it when
// it is made.
template <typename Rename>
int Renamed(const char* from, const char* to, Rename rename) {
  if (g_trace != nullptr && (EndsIn(to, g_trace->failingMove) || EndsIn(from, g_trace->failingMoveFrom)))
    return Fail();
  if (g_trace != nullptr && EndsIn(to, g_trace->racedMove) && g_trace->meanwhile) g_trace->meanwhile();
  const int result = rename();
  if (result == 0 && g_trace != nullptr) g_trace->events.push_back({false, to, from});
  return result;
}

}  // namespace

extern "C" {

int fsync(int descriptor) {
  static const auto next = Next<int (*)(int)>("fsync");
  if (g_trace != nullptr) {
    const std::string path = PathOfDescriptor(descriptor);
    g_trace->events.push_back({true, path, {}});
    if (EndsIn(path, g_trace->failing)) return Fail();
  }
  return next(descriptor);
}

// Whether the folder at `path` is the one whose listing `name` names.
bool ListingOf(const std::string& path, const std::string& name) {
  return name == ".extract-" ? std::filesystem::path(path).filename().string().starts_with(name)
                             : EndsIn(path, name);
}

DIR* fdopendir(int descriptor) {
  static const auto next = Next<DIR* (*)(int)>("fdopendir");
  if (g_trace == nullptr) return next(descriptor);
  const std::string path = PathOfDescriptor(descriptor);
  if (g_trace->failingListing > 0 && ListingOf(path, ".extract-") && --g_trace->failingListing == 0) {
    Fail();
    return nullptr;
  }
  DIR* folder = next(descriptor);
  if (g_trace->brokenAt > 0 && ListingOf(path, g_trace->brokenListing) && --g_trace->brokenAt == 0) {
    g_trace->broken = folder;
    g_trace->brokenHandedOne = false;
  }
  return folder;
}

struct dirent* readdir(DIR* folder) {
  static const auto next = Next<struct dirent* (*)(DIR*)>("readdir");
  if (g_trace == nullptr || folder != g_trace->broken) return next(folder);
  if (g_trace->brokenHandedOne) {
    g_trace->broken = nullptr;
    Fail();
    return nullptr;
  }
  struct dirent* entry = next(folder);
  const std::string name = entry == nullptr ? "" : entry->d_name;
  g_trace->brokenHandedOne = entry != nullptr && name != "." && name != "..";
  return entry;
}

int rename(const char* from, const char* to) noexcept {
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return Renamed(from, to, [&] { return next(from, to); });
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  if (g_trace != nullptr && (flags & g_trace->unsupportedRenames) != 0) {
    errno = EINVAL;
    return -1;
  }
  return Renamed(from, to, [&] { return next(fromFolder, from, toFolder, to, flags); });
}

}  // extern "C"

namespace {

namespace fs = std::filesystem;
using platformtest::MakeZip;
using platformtest::OtherInstaller;
using platformtest::SmallDisk;
using platformtest::WithList;
using platformtest::ZipEntry;
using tavrini::os::Clock;
using tavrini::os::LockMode;
using tavrini::platform::ArchiveInstall;
using tavrini::platform::InstallArchive;
using tavrini::platform::InstallLock;
using LockResult = tavrini::os::FileLock::Result;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

const std::vector<ZipEntry> kGoodArchive = WithList({
    {"assets/", ""},
    {"assets/dict/", ""},
    {"assets/dict/py.s.dat", "ni\t你\n"},
    {"assets/dict/py.s.idx", std::string(300, 'i')},
    {"assets/user/", ""},
    {"assets/user/MB/", ""},
    {"assets/user/MB/UserData.db", "shipped"},
});

bool HasTemporaryFolder(const fs::path& folder) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".extract-") || name.starts_with(".retired-")) return true;
  }
  return false;
}

// A newer archive than kGoodArchive, whose installation carries the counts.
const std::vector<ZipEntry> kNewerArchive = WithList({{"assets/dict/py.s.dat", "ni\t你呢\n"},
                                                      {"assets/dict/py.s.idx", "short"},
                                                      {"assets/user/MB/UserData.db", "blank"}});

// An installation of `archive` into `documents`, as the keyboard asks for it,
// with the lines it reports collected.
struct Installer {
  ArchiveInstall request;
  std::vector<std::string> reported;

  Installer(const fs::path& archive, const fs::path& documents) {
    request.archive = archive;
    request.destination = documents;
    request.folder = "assets/dict";
    request.required = {"assets/dict/py.s.dat"};
    request.report = [this](const std::string& line) { reported.push_back(line); };
  }
  bool Run(std::string& error) { return InstallArchive(request, error); }
  bool Run() {
    std::string error;
    const bool ok = Run(error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
};

class ZipTest : public ::testing::Test {
 protected:
  fs::path Archive() const { return dir_.path() / "assets.zip"; }
  fs::path Documents() const { return dir_.path() / "Documents"; }
  fs::path Dict() const { return Documents() / "assets" / "dict"; }
  TempDir dir_;
};

TEST_F(ZipTest, FirstStartInstallsOnceAndLaterStartsKeepWhatWasLearned) {
  MakeZip(Archive(), kGoodArchive);
  Installer installer(Archive(), Documents());
  ASSERT_TRUE(installer.Run());
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n");
  EXPECT_EQ(ReadFile(Documents() / "assets" / "user" / "MB" / "UserData.db"), "shipped");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));

  // Learned use counts change bytes, never sizes: such a file stays.
  WriteFile(Dict() / "py.s.idx", std::string(300, 'L'));
  WriteFile(Documents() / "assets" / "user" / "MB" / "UserData.db", "learned rows");
  ASSERT_TRUE(installer.Run());
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'L'));
  EXPECT_EQ(ReadFile(Documents() / "assets" / "user" / "MB" / "UserData.db"), "learned rows");
  EXPECT_TRUE(installer.reported.empty());

  // An installer killed after moving its folder into place leaves its
  // temporary folder beside the current installation; the next start clears it.
  fs::create_directories(Documents() / ".extract-killed" / "assets" / "user");
  WriteFile(Documents() / ".extract-killed" / "assets" / "user" / "left", "over");
  ASSERT_TRUE(installer.Run());
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'L'));

  // The old folder of a swap killed half way (where folders cannot be
  // exchanged) goes at a later start, its counts carried long before.
  fs::create_directories(Documents() / ".retired-K1lled" / "d");
  WriteFile(Documents() / ".retired-K1lled" / "d" / "py.s.idx", "old");
  ASSERT_TRUE(installer.Run());
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'L'));

  // Without the archive nothing is touched, and the fault is told.
  fs::remove(Archive());
  std::string error;
  EXPECT_FALSE(installer.Run(error));
  EXPECT_NE(error.find(Archive().string()), std::string::npos) << error;
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'L'));
}

TEST_F(ZipTest, InterruptedStartIsRetriedAndTheUserFolderIsNeverOverwritten) {
  MakeZip(Archive(), kGoodArchive);
  // Left by a start that was killed half way: its temporary folder, a user
  // folder holding learned data, and a part of the archive moved already.
  fs::create_directories(Documents() / ".extract-abc123" / "assets" / "dict");
  fs::create_directories(Documents() / "assets" / "user" / "MB");
  WriteFile(Documents() / ".extract-abc123" / "assets" / "dict" / "py.s.dat", "half");
  WriteFile(Documents() / "assets" / "user" / "MB" / "UserData.db", "learned");
  WriteFile(Documents() / "assets" / "user" / "notes", "mine");

  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n");
  EXPECT_EQ(ReadFile(Documents() / "assets" / "user" / "MB" / "UserData.db"), "learned");
  EXPECT_EQ(ReadFile(Documents() / "assets" / "user" / "notes"), "mine");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ZipTest, ArchivesThatAreUnsafeDamagedOrDoNotMatchTheirListInstallNothing) {
  const ZipEntry dictionary = {"assets/dict/py.s.dat", "ni\t你\n"};
  const ZipEntry other = {"assets/dict/py.s.idx", "idx"};
  const struct {
    const char* what;
    std::optional<std::vector<ZipEntry>> entries;  // none: not a zip at all
  } cases[] = {
      {"parent folder", WithList({dictionary, {"../evil", "x"}})},
      {"parent inside", WithList({dictionary, {"assets/../../evil", "x"}})},
      {"absolute", WithList({dictionary, {"/tmp/evil", "x"}})},
      {"link", WithList({{"assets/dict/evil", "../../../evil", true}, dictionary})},
      {"no list", std::vector<ZipEntry>{dictionary}},
      {"a required dictionary missing", WithList({other})},
      {"a listed file missing", std::vector<ZipEntry>{dictionary,
                                                      {"assets/files.lst",
                                                       "7 assets/dict/py.s.dat\n3 "
                                                       "assets/dict/py.s.idx\n"}}},
      {"a file not listed",
       std::vector<ZipEntry>{dictionary, other, {"assets/files.lst", "7 assets/dict/py.s.dat\n"}}},
      {"a short file", std::vector<ZipEntry>{dictionary, {"assets/files.lst", "70 assets/dict/py.s.dat\n"}}},
      {"a file twice", WithList({dictionary, {"assets/dict/py.s.dat", "garbage"}})},
      {"the folder as a file", WithList({dictionary, {"assets/dict", "x"}})},
      {"a malformed list",
       std::vector<ZipEntry>{dictionary, {"assets/files.lst", "seven assets/dict/py.s.dat\n"}}},
      {"not a zip", std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path archive = dir.path() / "assets.zip";
    const fs::path documents = dir.path() / "Documents";
    if (c.entries) {
      MakeZip(archive, *c.entries);
    } else {
      WriteFile(archive, "PK\x03\x04 but nothing after");
    }
    std::string error;
    EXPECT_FALSE(Installer(archive, documents).Run(error)) << c.what;
    EXPECT_NE(error.find(archive.string()), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(documents / "assets" / "dict")) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "evil")) << c.what;
    EXPECT_FALSE(HasTemporaryFolder(documents)) << c.what;
  }
}

TEST_F(ZipTest, ABadArchiveNeverReplacesGoodDictionaries) {
  MakeZip(Archive(), kGoodArchive);
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  fs::remove(Archive());
  MakeZip(Archive(), WithList({{"assets/dict/py.s.idx", "only this"}}));
  std::string error;
  EXPECT_FALSE(Installer(Archive(), Documents()).Run(error));
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n");
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'i'));
}

TEST_F(ZipTest, EntriesFailingTheirChecksumOrLargerThanAllowedAreRefused) {
  // Bytes flipped in the compressed data, the directory left intact.
  MakeZip(Archive(), WithList({{"assets/dict/py.s.dat", std::string(4000, 'n')}}));
  std::string bytes = ReadFile(Archive());
  for (size_t i = 60; i < 80 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
  WriteFile(Archive(), bytes);
  std::string error;
  EXPECT_FALSE(Installer(Archive(), Documents()).Run(error));
  EXPECT_NE(error.find(Archive().string()), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(Dict()));

  // A small archive whose one entry unpacks past the size any entry may have:
  // refused before a byte of it is written.
  fs::remove(Archive());
  const std::string huge(tavrini::platform::kMaxArchiveEntrySize + 1, '\0');
  MakeZip(Archive(), WithList({{"assets/dict/py.s.dat", huge}}));
  ASSERT_LT(fs::file_size(Archive()), 1u << 20);
  EXPECT_FALSE(Installer(Archive(), Documents()).Run(error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

// Sets the size that the archive's directory gives each entry named in
// `sizes`, whatever its data holds.
void ClaimSizes(const fs::path& archive, const std::map<std::string, uint32_t>& sizes) {
  std::string bytes = ReadFile(archive);
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
    const auto u16 = [&](size_t offset) {
      return static_cast<size_t>(static_cast<unsigned char>(bytes[at + offset]) |
                                 (static_cast<unsigned char>(bytes[at + offset + 1]) << 8));
    };
    const auto it = sizes.find(bytes.substr(at + 46, u16(28)));
    if (it == sizes.end()) continue;
    for (int k = 0; k < 4; ++k) bytes[at + 24 + k] = static_cast<char>(it->second >> (8 * k));
  }
  WriteFile(archive, bytes);
}

TEST_F(ZipTest, ArchivesThatWouldCostTooMuchAreRefusedWholeBeforeAnythingIsWritten) {
  // More entries than any archive of ours, each of them small.
  std::vector<ZipEntry> many = {{"assets/dict/py.s.dat", "ni\t你\n"}};
  for (uint64_t i = 0; i < tavrini::platform::kMaxArchiveEntries; ++i) {
    many.push_back({"assets/extra/" + std::to_string(i), ""});
  }
  MakeZip(Archive(), WithList(many));
  std::string error;
  EXPECT_FALSE(Installer(Archive(), Documents()).Run(error));
  EXPECT_EQ(error, "refusing " + Archive().string() + ": it has " + std::to_string(many.size() + 1) +
                       " entries, more than " + std::to_string(tavrini::platform::kMaxArchiveEntries));
  EXPECT_FALSE(fs::exists(Documents() / "assets"));
  EXPECT_FALSE(HasTemporaryFolder(Documents()));

  // Entries each within the limit of one, together far past what a home should take.
  std::vector<ZipEntry> large = {{"assets/dict/py.s.dat", "ni\t你\n"}};
  std::string list = std::to_string(large[0].bytes.size()) + " assets/dict/py.s.dat\n";
  std::map<std::string, uint32_t> claimed;
  for (int i = 0; i < 5; ++i) {
    large.push_back({"assets/dict/large" + std::to_string(i), "x"});
    claimed[large.back().name] = 60u << 20;
    list += std::to_string(60u << 20) + " " + large.back().name + "\n";
  }
  large.push_back({"assets/files.lst", list});
  fs::remove(Archive());
  MakeZip(Archive(), large);
  ClaimSizes(Archive(), claimed);
  EXPECT_FALSE(Installer(Archive(), Documents()).Run(error));
  EXPECT_EQ(error, "refusing " + Archive().string() + ": its files add up to " +
                       std::to_string(5 * (60ull << 20) + large[0].bytes.size()) +
                       " bytes, more than 256 MB");
  EXPECT_FALSE(fs::exists(Documents() / "assets"));
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ZipTest, AnArchiveThatIsNoRegularFileIsRefusedWithoutWaiting) {
  const struct {
    const char* what;
    void (*make)(const fs::path& path);
  } cases[] = {
      {"a pipe", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
      {"a link to a device", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
      {"a folder", [](const fs::path& path) { fs::create_directories(path); }},
  };
  for (const auto& c : cases) {
    fs::remove_all(Archive());
    c.make(Archive());
    // In a process of its own: an installer that waits for a writer would
    // never come back.
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    const pid_t child = tavrini::test::ForkChild([&] {
      std::string error;
      const bool refused = !Installer(Archive(), Documents()).Run(error) &&
                           error == "refusing " + Archive().string() + ": not a regular file";
      return refused ? 0 : 1;
    });
    ASSERT_GE(child, 0);
    close(answer[1]);
    int status = -1;
    for (int waited = 0; waited < 3000 && waitpid(child, &status, WNOHANG) == 0; ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!WIFEXITED(status)) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << c.what << ": the installer still waits";
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
    }
    close(answer[0]);
    EXPECT_FALSE(fs::exists(Dict())) << c.what;
  }
}

TEST_F(ZipTest, SharedHoldersExcludeAnInstallationButNotEachOther) {
  MakeZip(Archive(), kGoodArchive);
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  const auto soon = [] { return Clock::now() + std::chrono::milliseconds(100); };
  {
    OtherInstaller picking(Documents(), LockMode::Shared);
    ASSERT_TRUE(picking.Running());
    EXPECT_TRUE(InstallLock::Take(Documents(), LockMode::Shared, soon()).Held());
    const InstallLock installing = InstallLock::Take(Documents(), LockMode::Exclusive, soon());
    EXPECT_EQ(installing.GetResult(), LockResult::Busy);
    EXPECT_EQ(installing.Problem(), "another process holds the installation lock of " + Documents().string());
  }
  OtherInstaller installing(Documents());
  ASSERT_TRUE(installing.Running());
  EXPECT_EQ(InstallLock::Take(Documents(), LockMode::Shared, soon()).GetResult(), LockResult::Busy);
  installing.Kill();
  EXPECT_TRUE(InstallLock::Take(Documents(), LockMode::Exclusive, soon()).Held());
}

// Whoever cannot have the lock is told so, and installs nothing: a process of
// another user while the lock is held, or one that cannot lock at all.
TEST_F(ZipTest, WhoDoesNotHoldTheLockIsToldSoAndInstallsNothing) {
  MakeZip(Archive(), kGoodArchive);
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  const fs::path newer = dir_.path() / "newer.zip";
  MakeZip(newer, kNewerArchive);
  const struct {
    const char* what;
    bool otherUser;
    bool noDescriptorLeft;
    fs::perms documents;
    LockResult result;
    std::string problem;
  } cases[] = {
      {"another user", true, false, fs::perms::all, LockResult::Busy,
       "another process holds the installation lock of " + Documents().string()},
      {"another user who may not read the folder", true, false, fs::perms::owner_all, LockResult::Failed,
       "cannot lock " + Documents().string() + " for installing: " + std::strerror(EACCES)},
      {"no descriptor left", false, true, fs::perms::all, LockResult::Failed,
       "cannot lock " + Documents().string() + " for installing: " + std::strerror(EMFILE)},
  };
  // Others may reach the archives and the home.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  OtherInstaller holder(Documents());
  ASSERT_TRUE(holder.Running());
  std::vector<std::string> skipped;
  for (const auto& c : cases) {
    if (c.otherUser && geteuid() != 0) {
      skipped.push_back(c.what);
      continue;
    }
    fs::permissions(Documents(), c.documents);
    tavrini::test::RunProcesses(
        1,
        [&](int) {
          if (c.otherUser) {
            ASSERT_TRUE(setgid(65534) == 0 && setuid(65534) == 0);
          }
          if (c.noDescriptorLeft) {
            const rlimit limit{64, 64};
            ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
            while (open("/dev/null", O_RDONLY) >= 0) {
            }
          }
          const InstallLock lock = InstallLock::Take(Documents(), LockMode::Shared, Clock::now());
          EXPECT_EQ(lock.GetResult(), c.result) << c.what;
          EXPECT_EQ(lock.Problem(), c.problem) << c.what;
          Installer installer(newer, Documents());
          installer.request.lockWait = std::chrono::milliseconds(50);
          bool carried = false;
          installer.request.carry = [&](const fs::path&, const fs::path&, std::string&) {
            return carried = true;
          };
          std::string error;
          EXPECT_FALSE(installer.Run(error)) << c.what;
          EXPECT_EQ(error, c.problem + "; nothing is installed") << c.what;
          EXPECT_FALSE(carried) << c.what;
        },
        dir_.path() / "scratch");
    EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n") << c.what;
  }
  fs::permissions(Documents(), fs::perms::owner_all);
  // The other cases ran; the summary tells that these did not.
  if (!skipped.empty())
    GTEST_SKIP() << "only the superuser can run a process as another user: "
                 << testing::PrintToString(skipped);
}

// Whatever stands at the path of the lock file of earlier builds, or keeps
// being put there, two installers never hold the lock at once: the folder is
// what is locked.
TEST_F(ZipTest, NoTwoInstallersHoldTheLockWhateverKeepsReplacingTheOldLockFile) {
  const fs::path archives[] = {Archive(), dir_.path() / "newer.zip"};
  MakeZip(archives[0], kGoodArchive);
  MakeZip(archives[1], kNewerArchive);
  ASSERT_TRUE(Installer(archives[0], Documents()).Run());
  const fs::path oldLockFile = Documents() / ".install.lock";
  const fs::path inside = dir_.path() / "carrying";
  const fs::path done = dir_.path() / "done";
  fs::create_directories(done);
  constexpr int kInstallers = 3;
  const std::vector<std::string> errors = tavrini::test::RunProcesses(
      kInstallers,
      [&](int index) {
        for (int k = 0; k < 40; ++k) {
          // Alternate archives, so that every installation carries: the carry
          // marks that it runs, and finds the mark of another one when two
          // installations overlap.
          Installer installer(archives[(k + index) % 2], Documents());
          // Each installation syncs its files to the disk: on a busy disk
          // one installer may wait out many of the others' in a row.
          installer.request.lockWait = std::chrono::seconds(30);
          installer.request.carry = [&](const fs::path&, const fs::path&, std::string&) {
            const int mark = open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            EXPECT_GE(mark, 0) << "two installations carry at once";
            usleep(500);
            if (mark >= 0) {
              unlink(inside.c_str());
              close(mark);
            }
            return true;
          };
          installer.Run();
        }
        WriteFile(done / std::to_string(index), "");
      },
      dir_.path() / "scratch",
      [&] {
        // Meanwhile, whatever the path can hold, again and again.
        for (int round = 0;
             std::distance(fs::directory_iterator(done), fs::directory_iterator()) < kInstallers; ++round) {
          std::error_code ec;
          fs::remove_all(oldLockFile, ec);
          switch (round % 5) {
            case 0:
              mkfifo(oldLockFile.c_str(), 0644);
              break;
            case 1:
              fs::create_directories(oldLockFile / "inner", ec);
              break;
            case 2:
              WriteFile(oldLockFile, "");
              break;
            case 3:
              fs::create_symlink("/dev/null", oldLockFile, ec);
              break;
            case 4:
              fs::create_symlink("nowhere", oldLockFile, ec);
              break;
          }
          usleep(200);
        }
      });
  for (const std::string& error : errors) EXPECT_EQ(error, "");
  const std::string installed = ReadFile(Dict() / "py.s.dat");
  EXPECT_TRUE(installed == "ni\t你\n" || installed == "ni\t你呢\n") << installed;
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ZipTest, DamagedDictionaryFilesAreReportedAndInstalledAgain) {
  std::vector<tavrini::test::FileDamage> cases = tavrini::test::FileDamagesOfKind();
  cases.push_back({"a short file", [](const fs::path& file) { fs::resize_file(file, 2); }});
  cases.push_back({"a missing file", [](const fs::path& file) { fs::remove(file); }});

  MakeZip(Archive(), kGoodArchive);
  for (const auto& c : cases) {
    fs::remove_all(Documents());
    ASSERT_TRUE(Installer(Archive(), Documents()).Run());
    // What the user taught stays where the files are whole.
    WriteFile(Dict() / "py.s.idx", std::string(300, 'L'));
    c.damage(Dict() / "py.s.dat");
    Installer installer(Archive(), Documents());
    ASSERT_TRUE(installer.Run()) << c.what;
    EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n") << c.what;
    EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'L')) << c.what;
    ASSERT_EQ(installer.reported.size(), 1u) << c.what;
    EXPECT_NE(installer.reported[0].find((Dict() / "py.s.dat").string()), std::string::npos)
        << installer.reported[0];
    EXPECT_FALSE(HasTemporaryFolder(Documents())) << c.what;
  }
}

TEST_F(ZipTest, ANewerArchiveReplacesTheFolderAfterCarryingWhatWasLearned) {
  MakeZip(Archive(), kGoodArchive);
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  WriteFile(Dict() / "py.s.idx", std::string(300, 'L'));
  WriteFile(Documents() / "assets" / "user" / "MB" / "UserData.db", "learned rows");

  // Another process maps a dictionary file, as the engine does.
  const int descriptor = open((Dict() / "py.s.idx").c_str(), O_RDWR);
  ASSERT_GE(descriptor, 0);
  void* mapped = mmap(nullptr, 300, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, 0);
  close(descriptor);
  ASSERT_NE(mapped, MAP_FAILED);

  fs::remove(Archive());
  MakeZip(Archive(), WithList({{"assets/dict/py.s.dat", "ni\t你呢\n"},
                               {"assets/dict/py.s.idx", "short"},
                               {"assets/user/MB/UserData.db", "blank"}}));
  Installer installer(Archive(), Documents());
  std::vector<std::pair<std::string, std::string>> carried;
  installer.request.carry = [&](const fs::path& installed, const fs::path& fresh, std::string&) {
    carried.emplace_back(ReadFile(installed / "py.s.idx"), ReadFile(fresh / "py.s.dat"));
    WriteFile(fresh / "py.s.idx", "SHORT");  // counts are written in place, sizes kept
    return true;
  };
  ASSERT_TRUE(installer.Run());
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(carried[0].first, std::string(300, 'L'));
  EXPECT_EQ(carried[0].second, "ni\t你呢\n");
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你呢\n");
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), "SHORT");
  EXPECT_EQ(ReadFile(Documents() / "assets" / "user" / "MB" / "UserData.db"), "learned rows");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
  // The old file was replaced, never truncated: its mapping still reads it whole.
  EXPECT_EQ(std::string(static_cast<const char*>(mapped), 300), std::string(300, 'L'));
  munmap(mapped, 300);

  // Installed now: the next start carries nothing.
  ASSERT_TRUE(installer.Run());
  EXPECT_EQ(carried.size(), 1u);
}

TEST_F(ZipTest, ASwapKilledHalfWayIsFinishedWithTheCountsOfTheFolderItSetAside) {
  MakeZip(Archive(), kGoodArchive);
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  WriteFile(Dict() / "py.s.idx", std::string(300, 'L'));
  // Where folders cannot be exchanged, the old one steps aside before the new
  // one moves in: killed in between, the home has no dictionary folder.
  fs::create_directories(Documents() / ".retired-K1lled");
  fs::rename(Dict(), Documents() / ".retired-K1lled" / "d");

  fs::remove(Archive());
  MakeZip(Archive(), WithList({{"assets/dict/py.s.dat", "ni\t你呢\n"}, {"assets/dict/py.s.idx", "short"}}));
  Installer installer(Archive(), Documents());
  std::vector<std::string> carried;
  installer.request.carry = [&](const fs::path& installed, const fs::path&, std::string&) {
    carried.push_back(ReadFile(installed / "py.s.idx"));
    return true;
  };
  ASSERT_TRUE(installer.Run());
  EXPECT_EQ(carried, std::vector<std::string>{std::string(300, 'L')});
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你呢\n");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ZipTest, AFailedCarryKeepsTheInstalledDictionaries) {
  MakeZip(Archive(), kGoodArchive);
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  fs::remove(Archive());
  MakeZip(Archive(), WithList({{"assets/dict/py.s.dat", "ni\t你呢\n"}}));
  Installer installer(Archive(), Documents());
  installer.request.carry = [](const fs::path&, const fs::path& fresh, std::string& error) {
    error = "cannot write " + fresh.string() + ": No space left on device";
    return false;
  };
  std::string error;
  EXPECT_FALSE(installer.Run(error));
  EXPECT_NE(error.find("No space left"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ZipTest, AnInstallationInProgressInAnotherProcessIsLeftAlone) {
  MakeZip(Archive(), kGoodArchive);
  fs::create_directories(Documents() / ".extract-live" / "assets" / "dict");
  WriteFile(Documents() / ".extract-live" / "assets" / "dict" / "py.s.dat", "half");
  OtherInstaller other(Documents());
  ASSERT_TRUE(other.Running());
  Installer installer(Archive(), Documents());
  installer.request.lockWait = std::chrono::milliseconds(200);
  std::string error;
  EXPECT_FALSE(installer.Run(error));
  EXPECT_EQ(error, "another process holds the installation lock of " + Documents().string() +
                       "; nothing is installed");
  EXPECT_EQ(ReadFile(Documents() / ".extract-live" / "assets" / "dict" / "py.s.dat"), "half");
  EXPECT_FALSE(fs::exists(Dict()));

  // Killed half way: its lock goes with it, and the next start finishes.
  other.Kill();
  ASSERT_TRUE(installer.Run());
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你\n");
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
}

TEST_F(ZipTest, ConcurrentStartsKilledAtRandomLeaveAWholeInstallation) {
  // Large enough that an extraction takes a while to kill into.
  std::vector<ZipEntry> entries = {{"assets/dict/py.s.dat", "ni\t你\n"}};
  for (int i = 0; i < 8; ++i) {
    std::string bytes(1 << 20, '\0');
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 2654435761u + i) >> 13);
    entries.push_back({"assets/dict/file" + std::to_string(i), bytes});
  }
  entries = WithList(entries);
  MakeZip(Archive(), entries);
  for (int round = 0; round < 12; ++round) {
    fs::remove_all(Documents());
    std::vector<pid_t> children;
    for (int k = 0; k < 3; ++k) {
      const pid_t child = tavrini::test::ForkChild([&] {
        std::string error;
        Installer installer(Archive(), Documents());
        return installer.Run(error) ? 0 : 1;
      });
      ASSERT_GE(child, 0);
      children.push_back(child);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 1500 * round));
    kill(children[static_cast<size_t>(round) % children.size()], SIGKILL);
    for (pid_t child : children) waitpid(child, nullptr, 0);

    Installer after(Archive(), Documents());
    ASSERT_TRUE(after.Run()) << round;
    for (const ZipEntry& entry : entries) {
      if (entry.name.starts_with("assets/dict/")) {
        EXPECT_EQ(ReadFile(Documents() / entry.name), entry.bytes) << round << " " << entry.name;
      }
    }
    EXPECT_FALSE(HasTemporaryFolder(Documents())) << round;
  }
}

// A user who keeps the dictionaries elsewhere, through a link, keeps the link
// and what picks taught the dictionaries: an update is installed where the
// link leads, also on another file system.
TEST_F(ZipTest, AnUpdateThroughALinkCarriesTheCountsAndInstallsWhereTheLinkLeads) {
  const struct {
    const char* what;
    const char* linked;   // the link in the home, to a folder of that name elsewhere
    bool otherDisk;       // elsewhere is another file system
    const char* gaining;  // the end of the path of the folder that gains the user folder
  } cases[] = {
      {"assets/dict, a link to a folder elsewhere", "assets/dict", false, "Documents/assets"},
      {"assets/dict, a link to a folder on another file system", "assets/dict", true, "Documents/assets"},
      {"assets, a link to a folder on another file system", "assets", true, "elsewhere/assets"},
  };
  MakeZip(Archive(), kGoodArchive);
  const fs::path newer = dir_.path() / "newer.zip";
  MakeZip(newer, kNewerArchive);
  std::vector<std::string> skipped;
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path documents = dir.path() / "Documents";
    const fs::path elsewhere = dir.path() / "elsewhere";
    std::optional<SmallDisk> disk;
    if (c.otherDisk) {
      disk.emplace(elsewhere);
      if (!disk->mounted()) {
        skipped.push_back(c.what);
        continue;
      }
    }
    fs::create_directories(elsewhere);
    const fs::path link = documents / c.linked;
    const fs::path target = elsewhere / link.filename();
    // The dictionaries of a first start, moved where the link leads, or a
    // first start through the link.
    fs::create_directories(link.parent_path());
    if (std::string(c.linked) == "assets/dict") {
      ASSERT_TRUE(Installer(Archive(), documents).Run()) << c.what;
      fs::copy(link, target, fs::copy_options::recursive);
      fs::remove_all(link);
    } else {
      fs::create_directories(target);
    }
    fs::create_directory_symlink(target, link);
    if (std::string(c.linked) == "assets") {
      ASSERT_TRUE(Installer(Archive(), documents).Run()) << c.what;
    }
    const fs::path dict = documents / "assets" / "dict";
    WriteFile(dict / "py.s.idx", std::string(300, 'L'));
    // Nor has the home a user folder now: the update adds it, wherever
    // "assets" leads.
    fs::remove_all(documents / "assets" / "user");

    // A sync that fails before the swap takes out the user folder it added,
    // moved in or, from another file system, copied.
    DiskTrace trace;
    trace.failing = c.gaining;
    g_trace = &trace;
    std::string error;
    EXPECT_FALSE(Installer(newer, documents).Run(error)) << c.what;
    g_trace = nullptr;
    EXPECT_NE(error.find("/assets through to the disk"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(documents / "assets" / "user")) << c.what << ": " << error;
    EXPECT_EQ(ReadFile(dict / "py.s.idx"), std::string(300, 'L')) << c.what;

    Installer installer(newer, documents);
    std::vector<std::string> carried;
    installer.request.carry = [&](const fs::path& installed, const fs::path& fresh, std::string&) {
      carried.push_back(ReadFile(installed / "py.s.idx"));
      WriteFile(fresh / "py.s.idx", "SHORT");
      return true;
    };
    ASSERT_TRUE(installer.Run()) << c.what;
    EXPECT_EQ(carried, std::vector<std::string>{std::string(300, 'L')}) << c.what;
    EXPECT_TRUE(fs::is_symlink(link)) << c.what;
    EXPECT_EQ(fs::read_symlink(link), target) << c.what;
    EXPECT_EQ(ReadFile(dict / "py.s.dat"), "ni\t你呢\n") << c.what;
    EXPECT_EQ(ReadFile(dict / "py.s.idx"), "SHORT") << c.what;
    EXPECT_EQ(ReadFile(documents / "assets" / "user" / "MB" / "UserData.db"), "blank") << c.what;
    for (const fs::path& folder : {documents, elsewhere, target}) {
      EXPECT_FALSE(HasTemporaryFolder(folder)) << c.what << ": " << folder;
    }
    // Installed now: the next start carries nothing.
    ASSERT_TRUE(installer.Run()) << c.what;
    EXPECT_EQ(carried.size(), 1u) << c.what;
  }
  // The other cases ran; the summary tells that these did not.
  if (!skipped.empty())
    GTEST_SKIP() << "mounting a small file system is not allowed here: " << testing::PrintToString(skipped);
}

TEST_F(ZipTest, AFullOrReadOnlyDiskSaysWhyAndKeepsWhatIsThere) {
  SmallDisk disk(Documents());
  if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system is not allowed here";
  MakeZip(Archive(), kGoodArchive);

  // Full: an installation that cannot finish leaves nothing half done.
  WriteFile(Documents() / "filler", std::string(510 * 1024, 'f'));
  std::string error;
  EXPECT_FALSE(Installer(Archive(), Documents()).Run(error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_NE(error.find(Documents().string()), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(Dict()));
  EXPECT_FALSE(HasTemporaryFolder(Documents()));
  // Space back: the next start installs.
  fs::remove(Documents() / "filler");
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());

  // Read-only: what is installed is used as it is; what is damaged is told.
  ASSERT_TRUE(disk.SetReadOnly(true));
  EXPECT_TRUE(Installer(Archive(), Documents()).Run());
  ASSERT_TRUE(disk.SetReadOnly(false));
  fs::remove(Dict() / "py.s.dat");
  ASSERT_TRUE(disk.SetReadOnly(true));
  Installer installer(Archive(), Documents());
  EXPECT_FALSE(installer.Run(error));
  EXPECT_NE(error.find("Read-only file system"), std::string::npos) << error;
  EXPECT_NE(error.find(Documents().string()), std::string::npos) << error;
  EXPECT_EQ(ReadFile(Dict() / "py.s.idx"), std::string(300, 'i'));
  ASSERT_TRUE(disk.SetReadOnly(false));
}

// Memory that runs out while an archive is opened, read or extracted says so
// in its line: the archive is never called damaged, nothing is installed,
// what was installed stays, and the next start installs the archive.
TEST_F(ZipTest, MemoryThatRunsOutIsNeverTakenForDamage) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer allocates by its own means";
#endif
  MakeZip(Archive(), kGoodArchive);
  const fs::path newer = dir_.path() / "newer.zip";
  MakeZip(newer, kNewerArchive);
  const std::string archiveBytes = ReadFile(newer);
  int installed = 0;
  int short_ = 0;
  // Fine steps from no room at all, then coarser ones, until one installs:
  // how much it needs varies with the build and the heap's layout.
  for (size_t spare = 0; installed == 0 && spare <= (32u << 20);
       spare = spare < (256u << 10) ? spare + 4096 : 2 * spare) {
    SCOPED_TRACE(std::to_string(spare) + " bytes spare");
    fs::remove_all(Documents());
    ASSERT_TRUE(Installer(Archive(), Documents()).Run());
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [&](int) {
          Installer installer(newer, Documents());
          std::string error;
          testmemory::LeaveMemory(spare);
          const bool done = installer.Run(error);
          std::fprintf(stderr, "%s\n", done ? "installed" : error.c_str());
        },
        dir_.path() / "processes");
    ASSERT_EQ(errors.size(), 1u);
    const std::string& said = errors[0];
    const bool done = said == "installed\n";
    installed += done ? 1 : 0;
    EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), done ? "ni\t你呢\n" : "ni\t你\n") << said;
    EXPECT_EQ(ReadFile(newer), archiveBytes);
    if (done) continue;
    ++short_;
    EXPECT_NE(said.find(std::strerror(ENOMEM)), std::string::npos) << said;
    for (const char* damage : {"refusing", "checksum", "damaged", "not a readable"})
      EXPECT_EQ(said.find(damage), std::string::npos) << said;
    // The next start, with memory, installs it, and clears what a start
    // short of memory could not.
    ASSERT_TRUE(Installer(newer, Documents()).Run());
    EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你呢\n");
    EXPECT_FALSE(HasTemporaryFolder(Documents()));
  }
  EXPECT_GT(short_, 0);
  EXPECT_GT(installed, 0) << "no step left room enough to install";
}

// Where a trace of the installation's system calls is read.
class SyncTest : public ZipTest {
 protected:
  void SetUp() override {
    MakeZip(Archive(), kGoodArchive);
    MakeZip(Newer(), kNewerArchive);
  }
  void TearDown() override { g_trace = nullptr; }
  fs::path Newer() const { return dir_.path() / "newer.zip"; }
  // The position in the trace of the rename that puts the new folder in the
  // place of the installed one; the trace's size when there is none.
  size_t Swap() const {
    const auto& events = trace_.events;
    return static_cast<size_t>(std::find_if(events.begin(), events.end(),
                                            [](const DiskTrace::Event& event) {
                                              return !event.sync && event.from.ends_with("/.held");
                                            }) -
                               events.begin());
  }
  // Whether a sync of the path that ends in "/" + `name` lies in the trace
  // before `end` (or from `begin` on).
  bool Synced(const std::string& name, size_t begin, size_t end) const {
    for (size_t k = begin; k < std::min(end, trace_.events.size()); ++k) {
      const DiskTrace::Event& event = trace_.events[k];
      if (event.sync && event.path.ends_with("/" + name)) return true;
    }
    return false;
  }
  DiskTrace trace_;
};

// The files of the new folder and the folder itself reach the disk before
// it takes the place of the installed one, on a first start and in an
// update, and the folder that holds it after.
TEST_F(SyncTest, EveryFileAndFolderReachesTheDiskBeforeTheSwapAndTheFolderHoldingItAfter) {
  for (const bool update : {false, true}) {
    const char* what = update ? "an update" : "a first start";
    fs::remove_all(Documents());
    if (update) {
      ASSERT_TRUE(Installer(Archive(), Documents()).Run());
    }
    Installer installer(update ? Newer() : Archive(), Documents());
    trace_ = {};
    g_trace = &trace_;
    ASSERT_TRUE(installer.Run()) << what;
    g_trace = nullptr;
    const size_t swap = Swap();
    ASSERT_LT(swap, trace_.events.size()) << what;
    EXPECT_EQ(trace_.events[swap].path, Dict()) << what;
    for (const char* name :
         {"assets/dict/py.s.dat", "assets/dict/py.s.idx", "assets/dict/.installed", ".held"})
      EXPECT_TRUE(Synced(name, 0, swap)) << what << ": " << name;
    // The user folder's file, extracted too; a first start adds the user
    // folder, and the folder that gains it is synced before the swap.
    EXPECT_TRUE(Synced("assets/user/MB/UserData.db", 0, swap)) << what;
    EXPECT_EQ(Synced("Documents", 0, swap), !update) << what;
    EXPECT_TRUE(Synced("Documents/assets", swap + 1, trace_.events.size())) << what;
    EXPECT_TRUE(installer.reported.empty()) << what;
  }
}

// A sync, a listing or a swap that fails installs nothing, in one line
// naming what could not be written or read (a file of the extraction by
// its name in the archive, since the temporary folder is gone): what was
// added to the user's folders before it is taken out again, unless another
// process replaced it meanwhile; a sync that fails after the swap is told,
// and what is in place stays.
TEST_F(SyncTest, AFailureBeforeTheSwapInstallsNothingAndOneAfterItIsTold) {
  const std::string kUserFile = "assets/user/MB/UserData.db";
  const std::string kWhyNot = std::string(" through to the disk: ") + std::strerror(EIO);
  const std::string kUnread = std::string(": ") + std::strerror(EIO);
  const struct {
    const char* failing;      // the end of the path whose sync fails
    const char* failingMove;  // the end of the path a rename to fails
    int failingListing;       // which listing of the temporary folder fails
    bool replaced;            // another process replaces the added file meanwhile
    bool installs;
    std::string said;                // in the line
    const char* brokenListing = "";  // a folder whose listing fails part way
    int brokenAt = 0;                // at which of its listings
    const char* failingMoveFrom = "";
    unsigned unsupportedRenames = 0;
  } cases[] = {
      {"assets/dict/py.s.idx", "", 0, false, false, "the extracted assets/dict/py.s.idx" + kWhyNot},
      {"assets/dict/.installed", "", 0, false, false, "the extracted assets/dict/.installed" + kWhyNot},
      {".held", "", 0, false, false, "the extracted assets/dict" + kWhyNot},
      // The second listing finds what to add beside the dictionaries.
      {"", "", 2, false, false, "cannot read the extraction of "},
      {"Documents/assets/user/MB", "", 0, false, false, "/Documents/assets/user/MB" + kWhyNot},
      {"", "Documents/assets/dict", 0, false, false,
       std::string("/Documents/assets/dict: ") + std::strerror(EIO)},
      {"Documents/assets/user/MB", "", 0, true, false, "; added nonetheless: "},
      {"Documents/assets", "", 0, false, true, "/Documents/assets" + kWhyNot},
      // Listings that fail part way: of the temporary folder once its tree
      // is synced, of a folder of it merged into the user's, and of the home
      // for what killed installations left.
      {"", "", 0, false, false, "cannot read the extraction of ", ".extract-", 2},
      {"", "", 0, false, false, "cannot read the extracted assets" + kUnread, "assets", 2},
      {"", "", 0, false, false, "/Documents" + kUnread, "Documents", 1},
      // No swap on the file system: the old folder steps aside, and returns
      // when the new one cannot take its place.
      {"", "", 0, false, false, "cannot move the extracted assets/dict to ", "", 0, ".held", RENAME_EXCHANGE},
      {"", "", 0, false, true, "", "", 0, "", RENAME_EXCHANGE},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.failing) + c.failingMove + (c.replaced ? ", replaced" : "") +
                             (c.failingListing > 0 ? "listing " + std::to_string(c.failingListing) : "") +
                             c.brokenListing + c.failingMoveFrom + (c.unsupportedRenames ? ", no swap" : "");
    fs::remove_all(Documents());
    ASSERT_TRUE(Installer(Archive(), Documents()).Run());
    // The user folder gains the newer archive's file where the user has none.
    fs::remove(Documents() / kUserFile);
    Installer installer(Newer(), Documents());
    trace_ = {};
    trace_.failing = c.failing;
    trace_.failingMove = c.failingMove;
    trace_.failingListing = c.failingListing;
    trace_.brokenListing = c.brokenListing;
    trace_.brokenAt = c.brokenAt;
    trace_.failingMoveFrom = c.failingMoveFrom;
    trace_.unsupportedRenames = c.unsupportedRenames;
    if (c.replaced) trace_.meanwhile = [&] { WriteFile(Documents() / kUserFile, "another process's"); };
    g_trace = &trace_;
    std::string error;
    const bool installed = installer.Run(error);
    g_trace = nullptr;
    ASSERT_EQ(installed, c.installs) << what << ": " << error;
    EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), c.installs ? "ni\t你呢\n" : "ni\t你\n") << what;
    const fs::path userFile = Documents() / kUserFile;
    const std::string expected = c.installs ? "blank" : c.replaced ? "another process's" : "(none)";
    EXPECT_EQ(fs::exists(userFile) ? ReadFile(userFile) : "(none)", expected) << what;
    EXPECT_FALSE(HasTemporaryFolder(Documents())) << what;
    const bool told = c.installs && !c.said.empty();
    const std::string line = c.installs ? (installer.reported.empty() ? "" : installer.reported[0]) : error;
    EXPECT_EQ(installer.reported.size(), told ? 1u : 0u) << what;
    EXPECT_NE(line.find(c.said), std::string::npos) << line;
    EXPECT_EQ(line.find("/.extract-"), std::string::npos) << line;
    if (c.replaced) {
      EXPECT_NE(line.find(userFile.string()), std::string::npos) << line;
    }
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    if (told) {
      EXPECT_NE(line.find("may not outlast a power cut"), std::string::npos) << line;
    }
    // Nothing is swapped after a failure before the swap.
    EXPECT_EQ(Swap() < trace_.events.size(), c.installs) << what;
  }
}

// A first start moves the user's folders in whole. A failure before the swap
// takes out what the installation put there and nothing else: a file that
// another process wrote into a folder moved in stays, with the folders that
// hold it, and the line names the folder as added nonetheless.
TEST_F(SyncTest, TakingOutAFolderMovedInLeavesWhatAnotherProcessPutInIt) {
  const std::string kUserFile = "assets/user/MB/UserData.db";
  const struct {
    const char* written;  // what another process writes meanwhile, if anything
    bool stays;           // and the folder moved in stays for it
  } cases[] = {{"", false}, {"assets/user/MB/notes.txt", true}, {"assets/user/MB/UserData.db", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    fs::remove_all(Documents());
    fs::create_directories(Documents());
    Installer installer(Archive(), Documents());
    trace_ = {};
    trace_.failing = "Documents";
    const std::string written = c.written;
    if (!written.empty()) trace_.meanwhile = [&] { WriteFile(Documents() / written, "another process's"); };
    g_trace = &trace_;
    std::string error;
    EXPECT_FALSE(installer.Run(error));
    g_trace = nullptr;
    EXPECT_FALSE(fs::exists(Dict()));
    EXPECT_FALSE(HasTemporaryFolder(Documents()));
    const std::string staying = "; added nonetheless: " + (Documents() / "assets").string();
    EXPECT_EQ(error.ends_with(staying), c.stays) << error;
    EXPECT_EQ(fs::exists(Documents() / "assets"), c.stays);
    if (!c.stays) continue;
    EXPECT_EQ(ReadFile(Documents() / written), "another process's");
    // What the installation put beside it is gone.
    EXPECT_EQ(fs::exists(Documents() / kUserFile), written == kUserFile);
  }
}

// A file that another process makes at a place between the installation's
// look and its rename is never replaced where the file system can refuse
// to; where it cannot, the installation still adds what is missing.
TEST_F(SyncTest, AFileMadeInBetweenIsNeverReplaced) {
  const std::string kUserFile = "assets/user/MB/UserData.db";
  for (const bool refuses : {true, false}) {
    SCOPED_TRACE(refuses ? "refusing to replace" : "no such refusal");
    fs::remove_all(Documents());
    ASSERT_TRUE(Installer(Archive(), Documents()).Run());
    fs::remove(Documents() / kUserFile);
    Installer installer(Newer(), Documents());
    trace_ = {};
    if (refuses) {
      trace_.racedMove = "Documents/" + kUserFile;
      trace_.meanwhile = [&] { WriteFile(Documents() / kUserFile, "another process's"); };
    } else {
      trace_.unsupportedRenames = RENAME_NOREPLACE;
    }
    g_trace = &trace_;
    EXPECT_TRUE(installer.Run());
    g_trace = nullptr;
    EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你呢\n");
    EXPECT_EQ(ReadFile(Documents() / kUserFile), refuses ? "another process's" : "blank");
  }
}

// The lines a carry gives with a carry that succeeds are told once the new
// folder is in place: counts that could not be carried for good.
TEST_F(SyncTest, LinesOfACarryThatSucceedsAreToldOnceTheNewFolderIsInPlace) {
  ASSERT_TRUE(Installer(Archive(), Documents()).Run());
  Installer installer(Newer(), Documents());
  installer.request.carry = [](const fs::path&, const fs::path&, std::string& said) {
    said = "one file not carried\nanother file not carried";
    return true;
  };
  ASSERT_TRUE(installer.Run());
  EXPECT_EQ(ReadFile(Dict() / "py.s.dat"), "ni\t你呢\n");
  EXPECT_EQ(installer.reported,
            (std::vector<std::string>{"one file not carried", "another file not carried"}));
}

}  // namespace
