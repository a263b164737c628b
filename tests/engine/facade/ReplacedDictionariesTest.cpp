// A running engine while other processes install newer dictionaries again and
// again (the keyboard's start in another process, the console): it keeps the
// files of one installation mapped, never those of every installation it
// saw, and a list read before an installation still reads, and its pick
// counts in the installed files.
#include <fcntl.h>
#include <stdio.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/Processes.h"

namespace {

namespace fs = std::filesystem;

// Descriptors of this process open on files below `root`, deleted ones too.
size_t DescriptorsBelow(const fs::path& root) {
  size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec).string().starts_with(root.string())) ++count;
  }
  return count;
}

// Mappings of this process of files below `root` that were deleted since.
size_t DeletedMappingsBelow(const fs::path& root) {
  std::ifstream maps("/proc/self/maps");
  size_t count = 0;
  for (std::string line; std::getline(maps, line);) {
    const size_t path = line.find('/');
    if (path != std::string::npos && line.compare(path, root.string().size(), root.string()) == 0 &&
        line.ends_with("(deleted)")) {
      ++count;
    }
  }
  return count;
}

// A pick of each kind of dictionary entry: a character and a phrase of the
// pinyin trees (on the nine-key pad, which puts no recent word first), a
// Wubi word and an English word.
using Kind = facadetest::ListedEntry;
const Kind kKinds[] = {
    {PY_9G, "64", "你", MB_PY_SINGLE},
    {PY_9G, "64426", "你好", MB_PY_PHRASE},
    {WB_26, "wq", "你", MB_WB_DICT},
    {EN_26, "hello", "hello", MB_EN_DICT},
};
using facadetest::FindListed;
using facadetest::TypeCode;

class ReplacedDictionariesTest : public ::testing::Test {
 protected:
  static constexpr const char* kVersions[] = {"v0", "v1"};

  void SetUp() override {
    // Two sets whose entries lie in other places: the second holds more
    // characters, phrases and words before the picked ones.
    facadetest::SmallDictionaries newer;
    newer.readings.push_back({"妮", "ni", 50});
    newer.phrases.insert(newer.phrases.begin(), {"你号", "ni hao", 2000});
    newer.wubi.insert(newer.wubi.begin(), {"wq", "亻", 950});
    const facadetest::SmallDictionaries contents[] = {facadetest::SmallDictionaries(), newer};
    const std::vector<std::string> english[] = {{"hello", "good", "home"}, {"hat", "hello", "good", "home"}};
    for (int k = 0; k < 2; ++k) {
      const fs::path source = dir_.path() / kVersions[k];
      facadetest::WriteSmallDictionaries(source, contents[k]);
      facadetest::WriteSmallEnglish(source, english[k]);
      ASSERT_FALSE(HasFatalFailure());
    }
    root_ = fs::canonical(dir_.path());
    fs::create_directories(Home() / "assets" / "user" / "MB");
    Install(0);
    CLexiconWrapper::initDBSystem((Home() / "assets" / "dict").string() + "/",
                                  (Home() / "assets" / "user").string() + "/");
    SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
    CLexiconWrapper::setMaxCandSize(180);
  }

  void TearDown() override {
    CLexiconWrapper::release();
    SolSingleton<CDBTableQuery>::Release();
  }

  fs::path Home() const { return dir_.path() / "home"; }

  // Installs set `k` in another process as an installer does: a copy of it
  // beside the installed folder takes the counts learned there and then the
  // installed folder's place, in one rename, and the folder replaced goes.
  void Install(int k) {
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [&](int) {
          const fs::path installed = Home() / "assets" / "dict";
          const fs::path fresh = Home() / "assets" / "dict.fresh";
          fs::remove_all(fresh);
          fs::copy(dir_.path() / kVersions[k], fresh);
          if (!fs::exists(installed)) {
            fs::rename(fresh, installed);
            return;
          }
          std::string error;
          ASSERT_TRUE(
              CLexiconWrapper::carryLearnedCounts(installed.string() + "/", fresh.string() + "/", error))
              << error;
          ASSERT_EQ(renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, installed.c_str(), RENAME_EXCHANGE), 0)
              << std::strerror(errno);
          fs::remove_all(fresh);
        },
        dir_.path() / "scratch");
    EXPECT_EQ(errors, std::vector<std::string>{""});
  }

  tavrini::test::TempDir dir_;
  fs::path root_;
};

TEST_F(ReplacedDictionariesTest, AfterManyInstallationsOneInstallationsFilesStayMapped) {
  for (const Kind& kind : kKinds) TypeCode(kind);
  const size_t descriptors = DescriptorsBelow(root_);
  ASSERT_EQ(DeletedMappingsBelow(root_), 0u);

  constexpr int kInstallations = 20;
  for (int round = 0; round < kInstallations; ++round) {
    const Kind& kind = kKinds[round % std::size(kKinds)];
    const std::vector<std::string> words = TypeCode(kind);
    ASSERT_NE(std::find(words.begin(), words.end(), kind.word), words.end()) << round;
    Install((round + 1) % 2);
    // The list on screen came from the files just replaced: it still reads.
    bool shown = false;
    for (const CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode())
      shown = shown || node->m_sWord == kind.word;
    EXPECT_TRUE(shown) << round;
    EXPECT_LE(DeletedMappingsBelow(root_), std::size(kDictionaryFiles)) << round;

    EXPECT_TRUE(CLexiconWrapper::selectCand(kind.word, {}, "")) << round;
    TypeCode(kind);
    EXPECT_EQ(DescriptorsBelow(root_), descriptors) << round;
    EXPECT_EQ(DeletedMappingsBelow(root_), 0u) << round;
  }
  // Each pick counted in the files installed when it was made, and every
  // installation carried the counts on.
  for (const Kind& kind : kKinds) {
    const CCandNode* node = FindListed(kind);
    ASSERT_NE(node, nullptr) << kind.word;
    EXPECT_EQ(node->m_nFreq, kInstallations / static_cast<int>(std::size(kKinds))) << kind.word;
  }
}

TEST_F(ReplacedDictionariesTest, OnceTheInstalledFilesAreMappedThePinYinListsComeFromThem) {
  // The composer keeps what it read for pinyin across keystrokes; a count
  // raised in Wubi maps the installed files, and the sentences composed
  // after it must not be made of what was read before. The newer files put
  // 你号 before 你好.
  const Kind sentences[] = {{PY_26, "nihaoren", "", MB_PY_SENTENCE}, {PY_9G, "64426736", "", MB_PY_SENTENCE}};
  for (const Kind& kind : sentences) ASSERT_EQ(TypeCode(kind).front(), "你好人") << kind.code;
  Install(1);
  ASSERT_FALSE(TypeCode(kKinds[2]).empty());
  ASSERT_TRUE(CLexiconWrapper::selectCand(kKinds[2].word, {}, ""));
  for (const Kind& kind : sentences) EXPECT_EQ(TypeCode(kind).front(), "你号人") << kind.code;
}

TEST_F(ReplacedDictionariesTest, AnyOrderOfKeysPicksAndInstallationsReadsNothingLetGo) {
  // Steps: "qK" types kind K's code, "b" takes its last key back, "p" picks
  // its word, "sK" picks kind K's word from the list that kind showed last
  // (input method switched, no new query), "h" picks 你 of 64426 on the
  // nine-key pad, held as a partial pick, "f" picks 好 after it, and "i"
  // installs the other archive in another process.
  const char* const sequences[] = {
      "q1 i b p",       "q1 h i f",      "h i q2 p f",      "q2 i q0 p s2", "i i q3 b p",
      "q0 p i b p i p", "q1 i q1 i p b", "q3 q2 i s3 s2 p", "h i i b f",
  };
  int installed = 0;
  const Kind* current = &kKinds[0];
  for (const char* sequence : sequences) {
    std::istringstream steps(sequence);
    for (std::string step; steps >> step;) {
      const Kind* kind = step.size() > 1 ? &kKinds[step[1] - '0'] : current;
      switch (step[0]) {
        case 'q':
          current = kind;
          TypeCode(*kind);
          break;
        case 'b': {
          const std::string shorter(kind->code, std::strlen(kind->code) - 1);
          TypeCode({kind->method, shorter.c_str(), kind->word, kind->type});
          break;
        }
        case 's':
        case 'p':
          CLexiconWrapper::setInputMethod(kind->method);
          CLexiconWrapper::selectCand(kind->word, {}, "");
          break;
        case 'h':
          CLexiconWrapper::setInputMethod(PY_9G);
          CLexiconWrapper::querySelect("", "64426");
          EXPECT_FALSE(CLexiconWrapper::selectCand("你", {}, "")) << sequence;
          break;
        case 'f':
          CLexiconWrapper::setInputMethod(PY_9G);
          CLexiconWrapper::querySelect("ni", "426");
          EXPECT_TRUE(CLexiconWrapper::selectCand("好", {"你"}, "426")) << sequence;
          break;
        case 'i':
          installed = 1 - installed;
          Install(installed);
          break;
      }
    }
    // A pick that raises a count maps the installed files; once the list
    // changed, nothing replaced stays mapped.
    TypeCode(kKinds[0]);
    EXPECT_TRUE(CLexiconWrapper::selectCand(kKinds[0].word, {}, "")) << sequence;
    TypeCode(kKinds[0]);
    EXPECT_EQ(DeletedMappingsBelow(root_), 0u) << sequence;
  }
}

}  // namespace
