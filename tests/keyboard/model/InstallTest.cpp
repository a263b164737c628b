// The dictionaries in the home across starts: damaged files mended from the
// bundle, what the user's picks taught the dictionaries kept when a newer
// archive is installed, also while other processes pick, and a start and
// picks while another process holds the installation lock, and a carry that
// cannot read or write a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>

#include "os/WaitBudget.h"
#include "platform/foundation/Zip.h"
#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/Processes.h"
#include "tools/mkdict/PinyinDict.h"

namespace {

using testfiles::FailingFiles;
using testfiles::g_failing;
using namespace modeltest;

void PackPinyin(const fs::path& source, const fs::path& folder, const fs::path& archive,
                const std::vector<CharReading>& readings, const std::vector<PhraseEntry>& phrases);
void BundlePinyinSet(const fs::path& work, const fs::path& bundle, bool newer);

class InstallTest : public ModelTest {
 protected:
  // The first of `words`, or "" for none: a damaged dictionary may list nothing.
  static std::string First(const Words& words) { return words.empty() ? std::string() : words.front(); }
  // The first candidates of `digits` typed afresh on the nine-key pad.
  static Words NineKey(const std::string& digits) {
    Model().resetT9Abc();
    return TypeDigits(digits).getT9Words();
  }
  // The use count of the dictionary entry `word` of `type` in the last list;
  // -1 when it is not there.
  static int DictionaryCount(const std::string& word, EnumMBType type) {
    for (const CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
      if (node->m_sWord == word && node->m_nType == type) return node->m_nFreq;
    }
    return -1;
  }
  // The use count of the dictionary phrase `word` among the candidates of
  // `digits` on the nine-key pad; -1 when it is not there.
  static int PhraseCount(const std::string& digits, const std::string& word) {
    NineKey(digits);
    return DictionaryCount(word, MB_PY_PHRASE);
  }

  // A word listed from files that an installation of a newer archive (as
  // another process starts) replaces before the word is picked.
  struct ReplacedListCase {
    const char* what;
    Words (*list)();
    const char* shown;
    const char* word;
    bool nineKey;
    EnumMBType type;
  };
  static const std::vector<ReplacedListCase>& ReplacedListCases() {
    static const std::vector<ReplacedListCase> cases = {
        {"a Wubi word", [] { return TypeLetters("wq", Method::WB_26); }, "你好vb", "你好", false, MB_WB_DICT},
        {"a pinyin character", [] { return NineKey("64"); }, "你", "你", true, MB_PY_SINGLE},
    };
    return cases;
  }
  // A fresh home, where the case's word is listed and not counted yet.
  void ListAfresh(const ReplacedListCase& c) {
    Restart(false);
    fs::remove_all(Documents());
    ASSERT_TRUE(Contains(c.list(), c.shown)) << c.what;
    ASSERT_EQ(DictionaryCount(c.word, c.type), 0) << c.what;
  }
  // Packs the newer set those lists are read before: one more reading of ni.
  void PackNewerSet() {
    std::vector<CharReading> readings = facadetest::kReadings;
    readings.push_back({"妮", "ni", 50});
    PackPinyin(dir_.path() / "source", dir_.path() / "v2", dir_.path() / "v2.zip", readings,
               facadetest::kPhrases);
  }
  // Picks on the nine-key pad, which puts no recent word first: what moves
  // up moves through the counts in the dictionary files (a character of
  // "py.s.idx", a phrase of "py.u.v1.idx").
  static void LearnFromPicks(const char* what) {
    for (int pick = 0; pick < 6; ++pick) {
      NineKey("426");
      ASSERT_TRUE(Model().getT9SpWord("号").committed) << what;
      NineKey("94664486");
      ASSERT_TRUE(Model().getT9SpWord("种过").committed) << what;
    }
    ASSERT_EQ(NineKey("426").front(), "号") << what;
    ASSERT_EQ(NineKey("94664486").front(), "种过") << what;
  }
  // Counts learned on a fresh home's older set, then the newer set in the
  // bundle: the next start installs it and carries the counts.
  void LearnOnTheOlderSetThenBundleTheNewer() {
    BundlePinyinSet(dir_.path(), Bundle(), false);
    Restart(false);
    fs::remove_all(Documents());
    LearnFromPicks("the older set");
    if (HasFatalFailure()) return;
    Restart(false);
    BundlePinyinSet(dir_.path(), Bundle(), true);
  }
  // Installs it as another process's start would.
  void InstallNewerSet() {
    tavrini::platform::ArchiveInstall request;
    request.archive = dir_.path() / "v2.zip";
    request.destination = Documents();
    request.folder = "assets/dict";
    std::string error;
    ASSERT_TRUE(tavrini::platform::InstallArchive(request, error)) << error;
  }
};

TEST_F(InstallTest, ADamagedDictionaryFileIsToldAndInstalledAgain) {
  const std::vector<tavrini::test::FileDamage>& cases = tavrini::test::FileDamagesOfKind();

  for (const auto& c : cases) {
    for (const char* name : {"py.s.dat", "py.u.v1.idx"}) {
      Restart(false);
      fs::remove_all(Documents());
      Model();
      Restart(false);
      c.damage(DictFolder() / name);
      const std::string errors = StartCapturingErrors();
      EXPECT_NE(errors.find((DictFolder() / name).string()), std::string::npos) << c.what << ": " << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DictFolder() / name))) << c.what << " " << name;
      EXPECT_EQ(TypeLetters("zhongguo").front(), "中国") << c.what << " " << name;
    }
  }
}

TEST_F(InstallTest, ADictionaryDamagedInPlaceIsToldAndInstalledAgain) {
  // Each file, a query that reads it, and whether its reader checks the body
  // behind the header (the records of the other files are read with bounds).
  const struct {
    const char* name;
    bool (*answers)();
    bool bodyChecked;
  } cases[] = {
      {"py.s.dat", [] { return First(TypeLetters("zhongguo")) == "中国"; }, false},
      {"py.s.idx", [] { return First(TypeLetters("ni")) == "你"; }, true},
      {"py.u.v1.idx", [] { return First(TypeLetters("nihao")) == "你好"; }, true},
      {"wb.idx", [] { return First(TypeLetters("wq", Method::WB_26)) == "你"; }, true},
      {"wb.dat", [] { return First(TypeLetters("wq", Method::WB_26)) == "你"; }, false},
      {"yy.idx", [] { return Contains(TypeLetters("hello"), "hello"); }, true},
      {"yy.dat", [] { return Contains(TypeLetters("hello"), "hello"); }, false},
      {"lx.dat",
       [] {
         TypeLetters("nihao");
         return Contains(Model().getThinks("你好"), "吗");
       },
       true},
  };
  std::mt19937 random(29);
  for (const auto& c : cases) {
    for (const bool keepHeader : {false, true}) {
      if (keepHeader && !c.bodyChecked) continue;
      const std::string what = std::string(c.name) + (keepHeader ? " behind its header" : "");
      Restart(false);
      fs::remove_all(Documents());
      Model();
      ASSERT_TRUE(c.answers()) << what;
      Restart(false);
      // Random bytes of the file's own size: the installer's checks of names
      // and sizes pass it, the reader's own checks must not, also where the
      // header survived.
      const fs::path file = DictFolder() / c.name;
      std::string bytes = tavrini::test::ReadFile(file);
      for (size_t k = keepHeader ? kDictHeaderSize : 0; k < bytes.size(); ++k)
        bytes[k] = static_cast<char>(random());
      tavrini::test::WriteFile(file, bytes);

      const std::string errors = StartCapturingErrors();
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << what << ": " << errors;
      EXPECT_NE(errors.find(file.string()), std::string::npos) << errors;
      EXPECT_NE(errors.find("installed again"), std::string::npos) << errors;
      // The indexes hold what picks taught, which is gone with the damage.
      EXPECT_EQ(errors.find("use counts") != std::string::npos, fs::path(c.name).extension() == ".idx")
          << errors;
      EXPECT_TRUE(c.answers()) << what;
      Restart(false);
      EXPECT_EQ(StartCapturingErrors(), "") << what;
    }
  }
}

// A dictionary damaged in place while the archive cannot be read: each line
// says what follows, and the first start that can read it installs the file
// again.
TEST_F(InstallTest, ADamagedDictionaryThatCannotBeInstalledAgainIsSaidWithWhatFollows) {
  Model();
  Restart(false);
  const fs::path file = DictFolder() / "py.s.dat";
  tavrini::test::WriteFile(file, std::string(tavrini::test::ReadFile(file).size(), 'x'));
  const fs::path archive = Bundle() / "assets.zip";
  fs::rename(archive, dir_.path() / "away.zip");

  const std::string errors = StartCapturingErrors();
  const std::string cannotOpen = "cannot open " + archive.string() + ": " + std::strerror(ENOENT);
  EXPECT_NE(errors.find("tavrini: " + cannotOpen +
                        "; nothing is installed at this start, the engine runs on the dictionaries "
                        "installed before\n"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("tavrini: " + file.string() + " is damaged ("), std::string::npos) << errors;
  EXPECT_NE(errors.find(") and cannot be installed again: " + cannotOpen +
                        "; it stays as it is, and the next start tries again\n"),
            std::string::npos)
      << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;

  Restart(false);
  fs::rename(dir_.path() / "away.zip", archive);
  EXPECT_NE(StartCapturingErrors().find("installed again"), std::string::npos);
  EXPECT_EQ(TypeLetters("zhongguo").front(), "中国");
}

TEST_F(InstallTest, AStartOnIncompleteDictionariesInstallsThemAgainKeepingTheUserFolder) {
  Model();
  Restart(false);
  tavrini::test::WriteFile(Documents() / "assets" / "user" / "MB" / "notes", "mine");
  // What concurrent first starts left before: some dictionaries only.
  fs::remove(DictFolder() / "py.s.dat");
  fs::remove(DictFolder() / "py.u.v1.idx");
  const std::string errors = StartCapturingErrors();
  EXPECT_NE(errors.find("py.s.dat"), std::string::npos) << errors;
  EXPECT_EQ(TypeLetters("nihao").front(), "你好");
  EXPECT_EQ(tavrini::test::ReadFile(Documents() / "assets" / "user" / "MB" / "notes"), "mine");
}

// Small pinyin dictionaries of our own, where a few picks change the order,
// packed with the files of the fixture's other dictionaries.
void PackPinyin(const fs::path& source, const fs::path& folder, const fs::path& archive,
                const std::vector<CharReading>& readings, const std::vector<PhraseEntry>& phrases) {
  fs::create_directories(folder);
  for (const fs::directory_entry& file : fs::directory_iterator(source)) {
    fs::copy_file(file.path(), folder / file.path().filename(), fs::copy_options::overwrite_existing);
  }
  const PinyinDictFiles pinyin = BuildPinyinDicts(readings, phrases);
  tavrini::test::WriteFile(folder / "py.s.dat", pinyin.charTable);
  tavrini::test::WriteFile(folder / "py.s.idx", pinyin.singleTree);
  tavrini::test::WriteFile(folder / "py.u.v1.idx", pinyin.phraseTree);
  fs::remove(archive);
  PackAssets(folder, archive);
}

// An older set of pinyin dictionaries in the bundle, and a newer one: other
// characters and phrases beside the learned ones, so that the learned
// entries move to other places in the files.
void BundlePinyinSet(const fs::path& work, const fs::path& bundle, bool newer) {
  std::vector<CharReading> readings = {{"好", "hao", 1000},  {"号", "hao", 997},  {"中", "zhong", 1000},
                                       {"种", "zhong", 900}, {"国", "guo", 1000}, {"过", "guo", 900},
                                       {"人", "ren", 1000}};
  std::vector<PhraseEntry> phrases = {{"中国", "zhong guo", 1000}, {"种过", "zhong guo", 997}};
  if (newer) {
    readings.insert(readings.end(), {{"豪", "hao", 999}, {"重", "zhong", 950}});
    phrases.insert(phrases.end(), {{"重过", "zhong guo", 998}, {"好人", "hao ren", 900}});
  }
  PackPinyin(work / "source", work / (newer ? "v2" : "v1"), bundle / "assets.zip", readings, phrases);
}

TEST_F(InstallTest, ANewerArchiveKeepsWhatPicksTaughtTheDictionaries) {
  // The dictionary folder in the home, or a link there to a folder elsewhere
  // (the user keeps the dictionaries there, and the link stays).
  for (const bool linked : {false, true}) {
    const char* what = linked ? "a link to the dictionaries" : "the dictionaries";
    Restart(false);
    fs::remove_all(Documents());
    BundlePinyinSet(dir_.path(), Bundle(), false);
    const fs::path elsewhere = dir_.path() / "elsewhere";
    if (linked) {
      Model();
      Restart(false);
      fs::remove_all(elsewhere);
      fs::rename(DictFolder(), elsewhere);
      fs::create_directory_symlink(elsewhere, DictFolder());
    }
    LearnFromPicks(what);
    if (HasFatalFailure()) return;
    Restart(false);

    BundlePinyinSet(dir_.path(), Bundle(), true);
    EXPECT_EQ(NineKey("426").front(), "号") << what;
    EXPECT_EQ(NineKey("94664486").front(), "种过") << what;
    // The newer archive is the one in use.
    EXPECT_TRUE(Contains(NineKey("426"), "豪")) << what;
    EXPECT_TRUE(Contains(TypeLetters("haoren"), "好人")) << what;
    EXPECT_EQ(fs::is_symlink(DictFolder()), linked) << what;
  }
}

// An installed file whose counts cannot be read for good (a failing disk)
// would keep a newer set out at every start: the set is installed with the
// counts of the other files, and one line names the file whose counts were
// not carried.
TEST_F(InstallTest, ANewerArchiveIsInstalledWithoutTheCountsOfAFileThatCannotBeReadForGood) {
  LearnOnTheOlderSetThenBundleTheNewer();
  if (HasFatalFailure()) return;

  FailingFiles failing{(DictFolder() / "py.u.v1.idx").string(), EIO, 1};
  g_failing = &failing;
  const std::string errors = StartCapturingErrors();
  g_failing = nullptr;
  EXPECT_EQ(errors, "tavrini: cannot read " + (DictFolder() / "py.u.v1.idx").string() +
                        " to carry the use counts learned in it (" + std::strerror(EIO) +
                        "); the newer dictionaries are installed without them\n");
  EXPECT_TRUE(Contains(NineKey("426"), "豪"));
  EXPECT_EQ(NineKey("426").front(), "号");
  EXPECT_EQ(NineKey("94664486").front(), "中国");
}

// The counts carried into a newer set reach the disk before the set takes
// the place of the installed one: where they cannot, the start installs
// nothing and says so, and a later start installs the set with them.
TEST_F(InstallTest, CountsThatCannotReachTheDiskKeepANewerArchiveOut) {
  LearnOnTheOlderSetThenBundleTheNewer();
  if (HasFatalFailure()) return;

  FailingFiles failing;
  failing.failMsync = true;
  g_failing = &failing;
  const std::string errors = StartCapturingErrors();
  g_failing = nullptr;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  // The file by its name in the archive: the folder it was extracted into is gone.
  EXPECT_NE(errors.find(std::string("tavrini: cannot carry the learned use counts into the extracted "
                                    "assets/dict/py.s.idx (") +
                        std::strerror(EIO) + "); the newer dictionaries are not installed at this start"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(Contains(NineKey("426"), "豪"));

  EXPECT_EQ(StartCapturingErrors(), "");
  EXPECT_TRUE(Contains(NineKey("426"), "豪"));
  EXPECT_EQ(NineKey("426").front(), "号");
  EXPECT_EQ(NineKey("94664486").front(), "种过");
}

TEST_F(InstallTest, APickFromAListReadBeforeANewerArchiveCountsInTheInstalledFiles) {
  PackNewerSet();
  for (const auto& c : ReplacedListCases()) {
    ListAfresh(c);
    if (HasFatalFailure()) return;
    InstallNewerSet();

    ASSERT_TRUE(Model().pickWord(c.shown, c.nineKey).committed) << c.what;
    c.list();
    EXPECT_EQ(DictionaryCount(c.word, c.type), 1) << c.what;
  }
}

TEST_F(InstallTest, CountsKeptWhileAnotherProcessHeldTheLockLandInTheSetItInstalled) {
  // Picks from files that another process then replaces: their counts,
  // kept while it held the lock, find their entries in the installed files.
  PackNewerSet();
  for (const auto& c : ReplacedListCases()) {
    ListAfresh(c);
    if (HasFatalFailure()) return;
    {
      platformtest::OtherInstaller holder(Documents());
      ASSERT_TRUE(holder.Running());
      testing::internal::CaptureStderr();
      for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Contains(c.list(), c.shown)) << c.what;
        ASSERT_TRUE(Model().pickWord(c.shown, c.nineKey).committed) << c.what;
      }
      testing::internal::GetCapturedStderr();
    }
    InstallNewerSet();

    ASSERT_TRUE(Contains(c.list(), c.shown)) << c.what;
    ASSERT_TRUE(Model().pickWord(c.shown, c.nineKey).committed) << c.what;
    c.list();
    EXPECT_EQ(DictionaryCount(c.word, c.type), 4) << c.what;
  }
}

TEST_F(InstallTest, PicksWhileOtherProcessesInstallNewerArchivesAreAllCounted) {
  // Two newer archives that move 你好 to other places in the files.
  const fs::path newer[] = {dir_.path() / "v2.zip", dir_.path() / "v3.zip"};
  std::vector<CharReading> readings = facadetest::kReadings;
  std::vector<PhraseEntry> phrases = facadetest::kPhrases;
  const CharReading added[] = {{"妮", "ni", 50}, {"泥", "ni", 40}};
  for (int k = 0; k < 2; ++k) {
    readings.push_back(added[k]);
    phrases.insert(phrases.begin(), {k == 0 ? "你号" : "尼号", "ni hao", 10});
    PackPinyin(dir_.path() / "source", dir_.path() / newer[k].stem(), newer[k], readings, phrases);
  }
  const struct {
    const char* what;
    int learners;
    // Another process keeps putting things where earlier builds kept the
    // lock file (a pipe, a folder, a link), as an installer of theirs did.
    bool meddler;
  } cases[] = {
      {"one learner", 1, false},
      {"three learners, and things put at the old lock file's path", 3, true},
  };
  const fs::path bundled = dir_.path() / "bundled.zip";
  fs::copy_file(Bundle() / "assets.zip", bundled);
  for (const auto& c : cases) {
    Restart(false);
    fs::remove_all(Documents());
    fs::copy_file(bundled, Bundle() / "assets.zip", fs::copy_options::overwrite_existing);
    ASSERT_EQ(PhraseCount("64426", "你好"), 0) << c.what;
    Restart(false);

    // Closing the write end of `go` starts every child; closing `stop`'s ends
    // their picking, after 20 picks more.
    int ready[2], go[2], stop[2], picked[2];
    for (int* channel : {ready, go, stop, picked}) ASSERT_EQ(pipe(channel), 0);
    const auto child = [&](const std::function<void()>& body) {
      return tavrini::test::ForkChild([&] {
        close(go[1]);
        close(stop[1]);
        body();
        return 0;
      });
    };
    std::vector<pid_t> learners;
    for (int k = 0; k < c.learners; ++k) {
      learners.push_back(child([&] {
        // The keyboard: it picks 你好 on the nine-key pad until told to
        // stop, and counts the picks that were acknowledged.
        IMEModel::Startup startup = IMEModel::standardStartup();
        startup.storedCharacterSet = false;
        IMEModel model(startup);
        IMEModel::silenceEngineDiagnostics();
        model.setInputMethod(Method::PY_9G);
        char byte = 0;
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 0) _exit(2);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        int acknowledged = 0;
        bool stopping = false;
        for (int after = 0; after < 20; after += stopping ? 1 : 0) {
          model.resetT9Abc();
          for (char digit : std::string("64426")) model.t9TypeDigit(std::string(1, digit));
          model.getT9Words();
          if (model.getT9SpWord("你好").committed) ++acknowledged;
          if (!stopping) stopping = read(stop[0], &byte, 1) == 0;
        }
        _exit(write(picked[1], &acknowledged, sizeof acknowledged) == sizeof acknowledged ? 0 : 3);
      }));
    }
    const pid_t installer = child([&] {
      // Another process installing newer archives again and again, as the
      // keyboard's start does, taking its time between the carry of the
      // counts into the new files and the swap that puts them in place.
      char byte = 0;
      if (read(go[0], &byte, 1) != 0) _exit(2);
      for (int start = 0; start < 10; ++start) {
        tavrini::platform::ArchiveInstall request;
        request.archive = newer[start % 2];
        request.destination = Documents();
        request.folder = "assets/dict";
        request.carry = [](const fs::path& installed, const fs::path& fresh, std::string& error) {
          const bool carried =
              CLexiconWrapper::carryLearnedCounts(installed.string() + "/", fresh.string() + "/", error);
          usleep(20000);
          return carried;
        };
        std::string error;
        if (!tavrini::platform::InstallArchive(request, error)) _exit(3);
        usleep(30000);  // the picks' turn at the lock
      }
      _exit(0);
    });
    pid_t meddler = -1;
    if (c.meddler) {
      meddler = child([&] {
        const fs::path path = Documents() / ".install.lock";
        char byte = 0;
        if (read(go[0], &byte, 1) != 0) _exit(2);
        fcntl(stop[0], F_SETFL, O_NONBLOCK);
        for (int round = 0; read(stop[0], &byte, 1) != 0; ++round) {
          std::error_code ec;
          fs::remove_all(path, ec);
          if (round % 3 == 0) mkfifo(path.c_str(), 0644);
          if (round % 3 == 1) fs::create_directories(path / "inner", ec);
          if (round % 3 == 2) fs::create_symlink("/dev/null", path, ec);
          usleep(200);
        }
        _exit(0);
      });
    }
    close(ready[1]);
    close(picked[1]);
    char byte = 0;
    for (int k = 0; k < c.learners; ++k) ASSERT_EQ(read(ready[0], &byte, 1), 1) << c.what;
    close(go[1]);
    int status = 0;
    waitpid(installer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    close(stop[1]);
    int acknowledged = 0;
    for (int k = 0; k < c.learners; ++k) {
      int count = -1;
      EXPECT_EQ(read(picked[0], &count, sizeof count), static_cast<ssize_t>(sizeof count)) << c.what;
      acknowledged += count;
    }
    for (pid_t pid : learners) {
      waitpid(pid, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    }
    if (meddler > 0) waitpid(meddler, nullptr, 0);
    for (int end : {ready[0], go[0], stop[0], picked[0]}) close(end);

    // The last archive installed is in place, and it counts every pick.
    fs::copy_file(newer[1], Bundle() / "assets.zip", fs::copy_options::overwrite_existing);
    EXPECT_GT(acknowledged, 20 * c.learners) << c.what;
    EXPECT_EQ(PhraseCount("64426", "你好"), acknowledged) << c.what;
    EXPECT_EQ(PhraseCount("64426", "你号"), 0) << c.what;
  }
}

// Another process holding the installation lock for long (an installer
// stopped half way) holds back neither the keyboard's start nor its picks
// for more than about a second in all: the start types on what is installed
// and says so once, and a pick commits its text and keeps its count for a
// pick after the lock is free, without waiting for the holder again.
TEST_F(InstallTest, AnotherProcessHoldingTheInstallLockHoldsNoStartOrPickBack) {
  using Clock = std::chrono::steady_clock;
  // A bound on the wait, far from what it takes: no measure of speed.
  constexpr auto kWaitBound = std::chrono::seconds(5);
  const std::string holding =
      "tavrini: another process holds the installation lock of " + Documents().string();
  // A pick that should not wait at all: a bound far under the budget it
  // would otherwise spend.
  constexpr auto kNoWaitBound = CLexiconWrapper::kInteractiveWait / 2;
  const auto pickCounted = [&](const std::string& said, Clock::duration bound) {
    testing::internal::CaptureStderr();
    NineKey("64426");
    const auto picked = Clock::now();
    EXPECT_TRUE(Model().getT9SpWord("你好").committed);
    EXPECT_LT(Clock::now() - picked, bound);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), said);
  };
  ASSERT_EQ(PhraseCount("64426", "你好"), 0);
  Restart(false);
  platformtest::OtherInstaller holder(Documents());
  ASSERT_TRUE(holder.Running());

  const auto started = Clock::now();
  EXPECT_EQ(StartCapturingErrors(), holding +
                                        "; nothing is installed at this start, and picks are counted in the "
                                        "dictionaries once it is free\n");
  EXPECT_LT(Clock::now() - started, kWaitBound);
  EXPECT_EQ(NineKey("64426").front(), "你好");
  // Ten picks and no line: the start told of the holder, and none waits for
  // it again, nor is counted while it holds the lock.
  for (int k = 0; k < 10; ++k) pickCounted("", kNoWaitBound);
  EXPECT_EQ(PhraseCount("64426", "你好"), 0);
  // Let go: the next pick counts itself and the ten kept, and a later holder
  // is told of again.
  holder.Kill();
  pickCounted("", kWaitBound);
  EXPECT_EQ(PhraseCount("64426", "你好"), 11);
  platformtest::OtherInstaller again(Documents());
  ASSERT_TRUE(again.Running());
  pickCounted(holding + "; picks are kept and counted in the dictionaries once it is free\n", kWaitBound);
  EXPECT_EQ(PhraseCount("64426", "你好"), 11);
}

}  // namespace
