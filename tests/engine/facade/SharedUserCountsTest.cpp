// Several processes on one home picking the same learned words through the
// engine, as consoles beside the keyboard window do: every pick counts.
#include <sqlite3.h>

#include "tests/engine/facade/EngineFixture.h"
#include "os/WaitBudget.h"
#include "tests/support/Processes.h"

namespace {

using facadetest::EngineTest;

struct LearnedPick {
  const char* name;
  long method;
  const char* code;
  const char* word;
  // What the word is listed as once learned.
  int32_t type;
};

// A composed sentence of each pinyin pad becomes a user phrase at its first
// pick; an English word becomes a user word.
const LearnedPick kLearnedPicks[] = {
    {"letter keyboard", PY_26, "nihaozhongguo", "你好中国", MB_PY_USER},
    {"nine-key pad", PY_9G, "9466448664426", "中国你好", MB_PY_USER},
    {"English", EN_26, "tavrini", "tavrini", MB_EN_USER},
};

// Lists the code as the keyboard does on its pad.
std::vector<std::string> Show(const LearnedPick& pick) {
  CLexiconWrapper::setInputMethod(pick.method);
  return pick.method == PY_9G ? CLexiconWrapper::querySelect("", pick.code)
                              : CLexiconWrapper::queryNormal(pick.code);
}

// The listed candidate of the word, of the type it is learned as, or null.
const CCandNode* Listed(const LearnedPick& pick) {
  for (const CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
    if (node->m_sWord == pick.word && node->m_nType == pick.type) return node;
  }
  return nullptr;
}

bool Pick(const LearnedPick& pick) {
  Show(pick);
  return CLexiconWrapper::selectCand(pick.word, {}, pick.code);
}

TEST_F(EngineTest, PicksOfLearnedWordsFromManyProcessesAllCount) {
  constexpr int kProcesses = 4;
  constexpr int kPicks = 40;
  std::vector<int32_t> before;
  for (const LearnedPick& pick : kLearnedPicks) {
    ASSERT_TRUE(Pick(pick)) << pick.name;
    Show(pick);
    const CCandNode* node = Listed(pick);
    ASSERT_NE(node, nullptr) << pick.name;
    before.push_back(node->m_nFreq);
  }
  CLexiconWrapper::release();

  const std::vector<std::string> errors = tavrini::test::RunProcesses(
      kProcesses,
      [&](int) {
        // Counts adding up is what is tested here, not the keyboard's bound
        // on a wait: an outer budget lets every operation wait its turn
        // however loaded the machine is (the bridge's budgets keep it).
        const tavrini::os::WaitBudget patient(std::chrono::seconds(60));
        CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
        SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
        for (int i = 0; i < kPicks; ++i) {
          for (const LearnedPick& pick : kLearnedPicks) EXPECT_TRUE(Pick(pick)) << pick.name;
        }
        CLexiconWrapper::release();
      },
      dir_.path() / "processes");
  for (const std::string& error : errors) EXPECT_EQ(error, "");

  CLexiconWrapper::initDBSystem(DictFolder(), UserFolder());
  for (size_t i = 0; i < std::size(kLearnedPicks); ++i) {
    Show(kLearnedPicks[i]);
    const CCandNode* node = Listed(kLearnedPicks[i]);
    ASSERT_NE(node, nullptr) << kLearnedPicks[i].name;
    EXPECT_EQ(node->m_nFreq, before[i] + kProcesses * kPicks) << kLearnedPicks[i].name;
  }
}

}  // namespace
