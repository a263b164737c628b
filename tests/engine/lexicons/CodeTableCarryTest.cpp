// Use counts carried from an installed code table into a newer one (the
// pinyin dictionaries are followed through the keyboard's own start in
// tests/keyboard/model).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/lexicons/WuBiDataManager.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/CodeTableWriter.h"

namespace {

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

}  // namespace
