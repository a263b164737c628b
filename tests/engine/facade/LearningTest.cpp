// What a committed pinyin candidate teaches the engine, and where its limits are.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/facade/PinYinLearning.h"
#include "engine/store/LatelyUserPhraseManager.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "tests/engine/facade/EngineFixture.h"

namespace {

using facadetest::EngineTest;

// Index code of `syllables` repetitions of ni (initial n, final i).
std::string NiCode(size_t syllables) {
  // Each syllable appends the index code the pinyin manager gives for "ni", so three syllables
  // yield three copies of that code joined together.
  std::string code;
  for (size_t i = 0; i < syllables; ++i) code += SolSingleton<CPinYinManager>::Singleton()->GetPYIndex("ni");
  return code;
}

std::string Repeat(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

// Queries the 26-key user phrase store under `code`, scans every candidate for `word`, then frees
// the nodes with ClearVectorObject2, so nothing from the query outlives the call.
bool HasUserPhrase(const std::string& code, const std::string& word) {
  CandList list;
  SolSingleton<CPinYinUserPhraseManager>::Singleton()->QueryData(code.c_str(), &list);
  bool found = false;
  for (const CCandNode* node : list) found = found || node->m_sWord == word;
  ClearVectorObject2(&list);
  return found;
}

// The same check against the nine-key user phrase store, which is keyed by digit strings.
bool HasNineKeyPhrase(const std::string& digits, const std::string& word) {
  CandList list;
  SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->QueryData(digits.c_str(), &list);
  bool found = false;
  for (const CCandNode* node : list) found = found || node->m_sWord == word;
  ClearVectorObject2(&list);
  return found;
}

TEST_F(EngineTest, SentencesUpToTenSyllablesBecomeUserPhrasesOfTheirPad) {
  const struct {
    size_t syllables;
    std::string word;
    bool stored;
  } cases[] = {
      {10, Repeat("你", 10), true},
      {11, Repeat("你", 11), false},
      {2, "你a", false},  // a lower-case letter keeps it out
      {2, "你A", true},   // an upper-case one does not
  };
  for (const auto& c : cases) {
    // Each case is learned twice: through the 26-key path with no pinyin, and through the nine-key
    // path with the syllables spelled out.
    for (bool nineKey : {false, true}) {
      CCandNode sentence;
      sentence.m_nType = MB_PY_SENTENCE;
      sentence.m_nChildType = MB_SENTENCE_CHILD;
      sentence.m_sCode = NiCode(c.syllables);
      sentence.m_sWord = c.word;
      std::string pinyin;
      // Builds "ni'ni'ni" for three syllables: only syllables after the first take a leading
      // apostrophe.
      for (size_t i = 0; i < c.syllables; ++i) pinyin += i == 0 ? "ni" : "'ni";
      CPinYinLearning::Learn(&sentence, nineKey ? pinyin : std::string(), nineKey);
      const std::string typed = Repeat("ni", c.syllables);
      if (nineKey) {
        // On a phone keypad n is on 6 and i on 4, so each "ni" becomes "64" in the nine-key code.
        EXPECT_EQ(HasNineKeyPhrase(Repeat("64", c.syllables), c.word), c.stored) << c.word;
      } else {
        // The 26-key store is looked up by the typed letters, "nini" for two syllables.
        EXPECT_EQ(HasUserPhrase(typed, c.word), c.stored) << c.word;
      }
    }
  }
}

TEST_F(EngineTest, RecentWordIsRecordedAsMostRecent) {
  CCandNode recent;
  recent.m_nType = MB_LATELY;
  recent.m_nChildType = MB_PY_PHRASE;
  recent.m_sCode = "nihao";
  recent.m_sWord = "你好";
  // A node of type MB_LATELY goes to the recent-words store, which is then queried under its child
  // type MB_PY_PHRASE.
  CPinYinLearning::Learn(&recent, std::string(), false);
  CandList list;
  SolSingleton<CLatelyUserPhraseManager>::Singleton()->QueryData(MB_PY_PHRASE, "nihao", &list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front()->m_sWord, "你好");
  ClearVectorObject2(&list);
  // A null node must return without touching any store.
  CPinYinLearning::Learn(nullptr, std::string(), false);  // nothing at all
}

TEST_F(EngineTest, CharacterUseCountStopsAtItsCap) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("ni");
  const CandList* result = Engine()->GetVectorCandNode();
  ASSERT_FALSE(result->empty());
  CCandNode* ni = result->front();
  ASSERT_EQ(ni->m_nType, MB_PY_SINGLE);
  ASSERT_NE(ni->m_pData, nullptr);
  // The use count is the u32 at byte 8 of the character's entry in the mapped file.
  auto* count = static_cast<unsigned char*>(ni->m_pData) + 8;
  // Two learns starting from 65520 leave 65521: the first adds one, and the second stops at the
  // cap.
  const uint32_t nearCap = 65520;
  std::memcpy(count, &nearCap, sizeof nearCap);
  CPinYinLearning::Learn(ni, std::string(), false);
  CPinYinLearning::Learn(ni, std::string(), false);
  uint32_t after = 0;
  std::memcpy(&after, count, sizeof after);
  EXPECT_EQ(after, 65521u);
}

TEST_F(EngineTest, ChosenCharacterRisesInTheNextList) {
  CLexiconWrapper::setInputMethod(PY_26);
  std::vector<std::string> words = CLexiconWrapper::queryNormal("shi");
  ASSERT_EQ(words.size(), 2u);
  // Before the pick, "时" is the second of the two candidates for "shi"; choosing it once must move
  // it to the front.
  ASSERT_EQ(words[1], "时");
  EXPECT_TRUE(CLexiconWrapper::selectCand("时", {}, ""));
  EXPECT_EQ(CLexiconWrapper::queryNormal("shi").front(), "时");
}

}  // namespace
