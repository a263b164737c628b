// Use counts carried from an installed code table into a newer one (the
// pinyin dictionaries are followed through the keyboard's own start in
// tests/keyboard/model), and a carry whose files cannot be read or written.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/lexicons/WuBiDataManager.h"
#include "tests/support/FailingFiles.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/CodeTableWriter.h"

namespace {

using testfiles::FailingFiles;
using testfiles::g_failing;
namespace fs = std::filesystem;

void WriteWubi(const fs::path& folder, const std::vector<CodeTableEntry>& entries) {
  CodeTableFiles files;
  std::string error;
  ASSERT_TRUE(BuildCodeTable(entries, false, files, error)) << error;
  fs::create_directories(folder);
  tavrini::test::WriteFile(folder / "wb.idx", files.idx);
  tavrini::test::WriteFile(folder / "wb.dat", files.dat);
}

// The usage count of each word of `code`, by word.
std::map<std::string, int32_t> Usage(CWuBiDataManager& wubi, const char* code, int picksOf = 0,
                                     const std::string& picked = "") {
  CandList exact;
  CandList partial;
  wubi.QueryData(code, &exact, &partial);
  std::map<std::string, int32_t> usage;
  for (CCandNode* node : exact) {
    for (int pick = 0; node->m_sWord == picked && pick < picksOf; ++pick) wubi.SelectData(node);
    usage[node->m_sWord] = node->m_nFreq;
  }
  for (CCandNode* node : exact) delete node;
  for (CCandNode* node : partial) delete node;
  return usage;
}

TEST(CodeTableCarry, CountsFollowTheirWordsIntoANewerDictionary) {
  tavrini::test::TempDir dir;
  const std::string installed = (dir.path() / "installed").string() + "/";
  const std::string fresh = (dir.path() / "fresh").string() + "/";
  WriteWubi(installed, {{"ab", u"工", 100}, {"ab", u"式", 90}});
  WriteWubi(fresh, {{"ab", u"戈", 95}, {"ab", u"工", 100}, {"ab", u"式", 90}, {"ac", u"式", 50}});
  {
    CWuBiDataManager wubi;
    ASSERT_EQ(wubi.Init(installed.c_str()), 1);
    Usage(wubi, "ab", 3, "式");
  }

  std::string error;
  ASSERT_TRUE(CWuBiDataManager::CarryLearnedCounts(installed, fresh, error)) << error;
  CWuBiDataManager wubi;
  ASSERT_EQ(wubi.Init(fresh.c_str()), 1);
  const std::map<std::string, int32_t> expected = {{"戈", 0}, {"工", 0}, {"式", 3}};
  EXPECT_EQ(Usage(wubi, "ab"), expected);
  EXPECT_EQ(Usage(wubi, "ac")["式"], 0);

  // Nothing installed, or nothing learned: nothing to carry, and no fault.
  EXPECT_TRUE(CWuBiDataManager::CarryLearnedCounts((dir.path() / "none").string() + "/", fresh, error));
}

class CodeTableCarryFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteWubi(installed_, {{"ab", u"工", 100}, {"ab", u"式", 90}});
    CWuBiDataManager wubi;
    ASSERT_EQ(wubi.Init(installed_.c_str()), 1);
    Usage(wubi, "ab", 3, "式");
  }
  void TearDown() override { g_failing = nullptr; }
  // Carries into a newer set made afresh, with `failing` armed; the newer
  // set's count of 式 after it.
  bool Carry(FailingFiles& failing, std::string& said, int32_t& carried) {
    fs::remove_all(fresh_);
    WriteWubi(fresh_, {{"ab", u"式", 90}, {"ab", u"戈", 80}});
    g_failing = &failing;
    said.clear();
    const bool ok = CWuBiDataManager::CarryLearnedCounts(installed_, fresh_, said);
    g_failing = nullptr;
    CWuBiDataManager wubi;
    EXPECT_EQ(wubi.Init(fresh_.c_str()), 1);
    carried = Usage(wubi, "ab")["式"];
    return ok;
  }
  tavrini::test::TempDir dir_;
  const std::string installed_ = (dir_.path() / "installed").string() + "/";
  const std::string fresh_ = (dir_.path() / "fresh").string() + "/";
};

// An installed file that cannot be read for now (no descriptor or memory
// left, a signal that breaks into every open) keeps the newer set out, and
// a later start carries its counts; one that cannot be read for good would
// keep it out at every start: the carry goes on without its counts, and one
// line names it.
TEST_F(CodeTableCarryFailure, AFileThatCannotBeReadForNowKeepsTheNewerSetOutOneForGoodDoesNot) {
  const struct {
    const char* name;
    int error;
    bool passes;
  } cases[] = {
      {"wb.idx", EMFILE, true}, {"wb.dat", ENFILE, true},  {"wb.idx", ENOMEM, true}, {"wb.dat", EAGAIN, true},
      {"wb.idx", EINTR, true},  {"wb.idx", EACCES, false}, {"wb.dat", EIO, false},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + ": " + std::strerror(c.error);
    FailingFiles failing{installed_ + c.name, c.error};
    std::string said;
    int32_t carried = -1;
    const bool carriedAll = Carry(failing, said, carried);
    EXPECT_EQ(carriedAll, !c.passes) << what << ": " << said;
    EXPECT_EQ(carried, 0) << what;
    EXPECT_EQ(said.find('\n'), std::string::npos) << said;
    EXPECT_NE(said.find("cannot read " + installed_ + c.name), std::string::npos) << said;
    EXPECT_NE(said.find(std::strerror(c.error)), std::string::npos) << said;
    EXPECT_NE(said.find(c.passes ? "not installed at this start" : "installed without them"),
              std::string::npos)
        << said;
  }
  // Nothing in the way: the counts are carried, and nothing is said.
  FailingFiles none;
  std::string said;
  int32_t carried = -1;
  EXPECT_TRUE(Carry(none, said, carried));
  EXPECT_EQ(carried, 3);
  EXPECT_EQ(said, "");
  // A signal that breaks into an open once: the open is made again, and
  // every count is carried.
  for (const std::string& path : {installed_ + "wb.idx", installed_ + "wb.dat", fresh_ + "wb.idx"}) {
    FailingFiles interrupted{path, EINTR, 1};
    EXPECT_TRUE(Carry(interrupted, said, carried)) << path << ": " << said;
    EXPECT_EQ(interrupted.refusals, 0) << path;
    EXPECT_EQ(carried, 3) << path;
    EXPECT_EQ(said, "") << path;
  }
}

// The counts carried into the newer files are written through to the disk
// before the set may take the place of the installed one: a carry whose
// write fails keeps the set out.
TEST_F(CodeTableCarryFailure, CarriedCountsAreWrittenThroughToTheDiskOrTheNewerSetIsKeptOut) {
  FailingFiles counting;
  std::string said;
  int32_t carried = -1;
  ASSERT_TRUE(Carry(counting, said, carried)) << said;
  EXPECT_EQ(carried, 3);
  EXPECT_EQ(counting.msyncs, 1);

  FailingFiles failing;
  failing.failMsync = true;
  EXPECT_FALSE(Carry(failing, said, carried));
  EXPECT_EQ(said, "cannot carry the learned use counts into " + fresh_ + "wb.idx (" + std::strerror(EIO) +
                      "); the newer dictionaries are not installed at this start");
}

}  // namespace
