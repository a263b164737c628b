// A damaged user database set aside: every step of the set-aside that fails
// leaves the files as they were, and a file found damaged that another
// process set aside meanwhile is neither read nor written.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "os/WaitBudget.h"
#include "tests/engine/store/StoreTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Renames and links of this process fail, while armed, for files of a given
// name: the steps of a set-aside that a file system or another process can
// make fail (no hard links there, a file in the way), one at a time. Every
// other call goes to the system's own.
struct FailingFiles {
  // Names (last path component) whose rename fails with EPERM while set.
  std::string renameFrom;
  std::string renameFromPrefix;
  // Every link fails with EPERM, as on a file system without hard links.
  bool noLinks = false;

  bool FailsRename(const char* from) const {
    const std::string name = fs::path(from).filename().string();
    return (!renameFrom.empty() && name == renameFrom) ||
           (!renameFromPrefix.empty() && name.starts_with(renameFromPrefix));
  }
};

FailingFiles* g_failing = nullptr;

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int Refuse() {
  errno = EPERM;
  return -1;
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) noexcept {
  if (g_failing != nullptr && g_failing->FailsRename(from)) return Refuse();
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  if (g_failing != nullptr && g_failing->FailsRename(from)) return Refuse();
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
  if (g_failing != nullptr && g_failing->FailsRename(from)) return Refuse();
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
  return next(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to) noexcept {
  if (g_failing != nullptr && g_failing->noLinks) return Refuse();
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) noexcept {
  if (g_failing != nullptr && g_failing->noLinks) return Refuse();
  static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(fromFolder, from, toFolder, to, flags);
}

}  // extern "C"

namespace tavrini::test {
namespace {

class SetAsideTest : public SharedFileTest {
 protected:
  void TearDown() override {
    g_failing = nullptr;
    SharedFileTest::TearDown();
  }

  std::vector<std::string> FilesInFolder() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(SetAsideTest, AStepThatFailsPutsBackWhatTheStepsBeforeMoved) {
  StartEngine();
  English()->InsertData("kept");
  ReleaseEngine();
  Overwrite(DbPath(), 3 * kPage, Garbage(kPage));
  // A journal that holds nothing to play back.
  const std::string journal(512, '\0');
  const std::string damaged = ReadFile(DbPath());

  const struct {
    const char* what;
    FailingFiles failing;
    bool withJournal;
  } cases[] = {
      {"the journal cannot be moved", {"UserData.db-journal", "", false}, true},
      {"the journal cannot be moved, without hard links", {"UserData.db-journal", "", true}, true},
      {"the fresh database cannot be put in place", {"", "UserData.db.fresh-", false}, true},
      {"the fresh database cannot be put in place, without hard links",
       {"", "UserData.db.fresh-", true},
       true},
      {"the fresh database cannot be put in place, no journal", {"", "UserData.db.fresh-", false}, false},
      {"the fresh database cannot be put in place, no journal, without hard links",
       {"", "UserData.db.fresh-", true},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(DbPath() + "-journal");
    if (c.withJournal) WriteFile(DbPath() + "-journal", journal);
    FailingFiles failing = c.failing;
    g_failing = &failing;
    testing::internal::CaptureStderr();
    StartEngine();
    ReleaseEngine();
    const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
    g_failing = nullptr;
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_TRUE(errors[0].starts_with("tavrini: " + DbPath() + " is damaged (")) << errors[0];
    EXPECT_TRUE(errors[0].ends_with(") and cannot be moved aside: " + std::string(std::strerror(EPERM))))
        << errors[0];

    // The damaged file and its journal where they were, and nothing beside them.
    EXPECT_TRUE(ReadFile(DbPath()) == damaged) << "the damaged file is not as it was";
    std::vector<std::string> files = {"UserData.db"};
    if (c.withJournal) {
      EXPECT_EQ(ReadFile(DbPath() + "-journal"), journal);
      files.push_back("UserData.db-journal");
    }
    EXPECT_EQ(FilesInFolder(), files);
  }
  // Once the steps can be done, the file is set aside with its rows.
  testing::internal::CaptureStderr();
  StartEngine();
  const std::vector<std::string> errors = LinesOf(testing::internal::GetCapturedStderr());
  ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  EXPECT_TRUE(errors[0].ends_with(", 1 row kept in a fresh database")) << errors[0];
  EXPECT_EQ(DamagedFiles().size(), 1u);
}

TEST_F(SetAsideTest, AFileFoundDamagedThatAnotherProcessSetAsideIsNotReadWhileThePathCannotBeFollowed) {
  FolderLockHolder other(Folder());
  StartEngine();
  ReleaseEngine();
  // Words over several pages, the last of which is then spoiled: a read of
  // them all finds the damage after it has read rows.
  Sql("with recursive n(i) as (select 1 union all select i + 1 from n where i < 6000) "
      "insert into EnglishUserV1(Code, Word, Freq) select '9', 'w' || i, i from n");
  const auto leaves =
      Rows("select pageno from dbstat where name = 'EnglishUserV1' and pagetype = 'leaf' order by path");
  ASSERT_GE(leaves.size(), 3u);
  const size_t lastLeaf = std::stoul(leaves.back()[0]);
  const std::string whole = ReadFile(DbPath());
  StartEngine();
  Overwrite(DbPath(), (lastLeaf - 1) * kPage, Garbage(kPage));
  // A new change counter, as any writer leaves: the engine reads the pages again.
  Overwrite(DbPath(), 24, std::string("\x7f\x7f\x7f\x7f", 4));
  {
    OwnedList words;
    English()->QueryData("", &words.list, false);
    ASSERT_FALSE(words.list.empty());
    ASSERT_LT(words.list.size(), 6000u);
  }

  // Meanwhile another process finds it damaged too, sets it aside for a
  // fresh one of other rows, and holds the folder's lock.
  const std::string aside = DbPath() + ".damaged-elsewhere";
  fs::rename(DbPath(), aside);
  WriteFile(DbPath(), whole);
  Sql("delete from EnglishUserV1; insert into EnglishUserV1(Code, Word, Freq) values('9', 'other', 0)");
  ExpectNothingOfTheFileSetAsideUntilThePathIsFollowed(other);
}

}  // namespace
}  // namespace tavrini::test
