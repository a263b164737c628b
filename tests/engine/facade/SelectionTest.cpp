// Picking candidates: partial picks held back, the composed candidate learned
// at the end, picks the user took back, and the split text.
#include <gtest/gtest.h>

#include "engine/facade/PinYinLearning.h"
#include "engine/pinyin/PinYinQuery.h"
#include "engine/store/PinYin9GUserPhraseManager.h"
#include "engine/store/PinYinUserPhraseManager.h"
#include "tests/engine/facade/EngineFixture.h"

namespace {

using facadetest::EngineTest;

// Fixture helpers read the user phrase stores directly, so each test can check what a pick taught
// the engine without running another query.
class SelectionTest : public EngineTest {
 protected:
  // Words of the letter keyboard's user phrases for a code.
  static std::vector<std::string> UserPhrases(const std::string& code) {
    CandList list;
    SolSingleton<CPinYinUserPhraseManager>::Singleton()->QueryData(code.c_str(), &list);
    std::vector<std::string> words;
    for (const CCandNode* node : list) words.push_back(node->m_sWord);
    // The list is cleared only after the words are copied out, so nothing returned points into it.
    ClearVectorObject2(&list);
    return words;
  }

  // Returns a node inside the caller's list, or null when no nine-key user phrase of the digits
  // has that word; the caller must keep the list alive while using the node and clear it
  // afterwards, as the nine-key test does.
  static const CCandNode* NineKeyPhrase(const std::string& digits, const std::string& word, CandList& list) {
    SolSingleton<CPinYin9GUserPhraseManager>::Singleton()->QueryData(digits.c_str(), &list);
    for (const CCandNode* node : list) {
      if (node->m_sWord == word) return node;
    }
    return nullptr;
  }
};

// A pick that covers only part of the typed code returns false and is held. A later pick that
// covers the rest returns true when the model passes back the held words and their pinyin; the
// phrase is then learned under the whole code, here zhong'guo plus ren learned as 中国人 under
// zhongguoren.
TEST_F(SelectionTest, LeadingPhraseIsHeldAndTheRestCompletesOneComposedPhrase) {
  CLexiconWrapper::setInputMethod(PY_26);
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("zhongguoren"), "中国"));
  EXPECT_FALSE(CLexiconWrapper::selectCand("中国", {}, ""));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "zhong'guo");
  ASSERT_EQ(Engine()->GetSelectCandNodes()->size(), 1u);
  EXPECT_EQ(Engine()->GetSelectCandNodes()->front()->m_sWord, "中国");

  // The model queries the rest and the final pick covers it wholly.
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("ren"), "人"));
  // The second and third arguments are what the model still holds: the earlier picked words and
  // their joined pinyin.
  EXPECT_TRUE(CLexiconWrapper::selectCand("人", {"中国"}, "zhong'guo"));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "ren");
  EXPECT_TRUE(Engine()->GetSelectCandNodes()->empty());
  EXPECT_TRUE(Contains(UserPhrases("zhongguoren"), "中国人"));
}

// A pick that spans the whole split commits at once, so nothing is held.
TEST_F(SelectionTest, WholeSplitIsCommittedAtOnce) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("ni");
  EXPECT_TRUE(CLexiconWrapper::selectCand("你", {}, ""));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "ni");
  EXPECT_TRUE(Engine()->GetSelectCandNodes()->empty());
}

// The model passes no held words, so the held 中国 is dropped with the commit instead of being
// joined to 人.
TEST_F(SelectionTest, HeldPicksWithoutSelectedWordsAreDroppedAndNotLearned) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("zhongguoren");
  ASSERT_FALSE(CLexiconWrapper::selectCand("中国", {}, ""));
  CLexiconWrapper::queryNormal("ren");
  EXPECT_TRUE(CLexiconWrapper::selectCand("人", {}, ""));
  EXPECT_TRUE(Engine()->GetSelectCandNodes()->empty());
  EXPECT_FALSE(Contains(UserPhrases("zhongguoren"), "中国人"));
}

// Words the model names that the engine never held, here 中华, join nothing, so neither code gains a
// phrase.
TEST_F(SelectionTest, SelectedWordWithoutHeldPickLearnsNothing) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("zhongguoren");
  ASSERT_FALSE(CLexiconWrapper::selectCand("中国", {}, ""));
  CLexiconWrapper::queryNormal("ren");
  EXPECT_TRUE(CLexiconWrapper::selectCand("人", {"中华"}, "zhong'hua"));
  EXPECT_TRUE(Engine()->GetSelectCandNodes()->empty());
  EXPECT_TRUE(UserPhrases("zhongguoren").empty());
  EXPECT_TRUE(UserPhrases("zhonghuaren").empty());
}

// Two partial picks of 行 under different readings. One held node afterwards shows the second
// replaced the first rather than sitting beside it.
TEST_F(SelectionTest, PickTakenBackIsNotJoinedWithTheNextCommit) {
  CLexiconWrapper::setInputMethod(PY_26);
  // 行 picked as xing, then taken back: the model forgets it, the engine must too.
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("xingren"), "行"));
  ASSERT_FALSE(CLexiconWrapper::selectCand("行", {}, ""));
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("hangren"), "行"));
  ASSERT_FALSE(CLexiconWrapper::selectCand("行", {}, ""));
  ASSERT_EQ(Engine()->GetSelectCandNodes()->size(), 1u);
  CLexiconWrapper::queryNormal("ren");
  EXPECT_TRUE(CLexiconWrapper::selectCand("人", {"行"}, "hang"));
  // Learned under the reading that was typed, not the one taken back.
  EXPECT_TRUE(Contains(UserPhrases("hangren"), "行人"));
  EXPECT_FALSE(Contains(UserPhrases("xingren"), "行人"));
}

// Each querySelect passes only the digits left after the earlier picks. The learned phrase's
// pinyin is the held picks' pinyin, passed as "zhongguo", then a separator, then the last pick's
// "ren".
TEST_F(SelectionTest, NineKeyPicksJoinIntoOnePhraseUnderTheirPinyin) {
  CLexiconWrapper::setInputMethod(PY_9G);
  ASSERT_TRUE(Contains(CLexiconWrapper::querySelect("", "94664486736"), "中"));
  ASSERT_FALSE(CLexiconWrapper::selectCand("中", {}, ""));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "zhong");
  ASSERT_TRUE(Contains(CLexiconWrapper::querySelect("", "486736"), "国"));
  // Still false: 中 and 国 together do not yet cover every typed digit.
  ASSERT_FALSE(CLexiconWrapper::selectCand("国", {"中"}, "zhong"));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "guo");
  ASSERT_TRUE(Contains(CLexiconWrapper::querySelect("", "736"), "人"));
  EXPECT_TRUE(CLexiconWrapper::selectCand("人", {"中", "国"}, "zhongguo"));

  CandList list;
  const CCandNode* phrase = NineKeyPhrase("94664486736", "中国人", list);
  ASSERT_NE(phrase, nullptr);
  EXPECT_EQ(phrase->m_sPinYin, "zhongguo'ren");
  ClearVectorObject2(&list);
}

// After a commit of a word the list does not hold, the pick pinyin reads empty, not the held
// "zhong".
TEST_F(SelectionTest, NineKeyCommitDoesNotReuseThePreviousPicksPinyin) {
  CLexiconWrapper::setInputMethod(PY_9G);
  CLexiconWrapper::querySelect("", "94664486");
  ASSERT_FALSE(CLexiconWrapper::selectCand("中", {}, ""));
  ASSERT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "zhong");
  // A word the list does not hold is committed and learned from nothing.
  EXPECT_TRUE(CLexiconWrapper::selectCand("没有", {}, ""));
  EXPECT_EQ(CLexiconWrapper::getSelectCandPinYin(""), "");
}

// Character set 2 lists 中國. It is held like a simplified pick, and the phrase is then found under
// its simplified form 中国人.
TEST_F(SelectionTest, TraditionalPicksAreFoundAndHeldLikeSimplifiedOnes) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::setCharacterSet(2);
  ASSERT_TRUE(Contains(CLexiconWrapper::queryNormal("zhongguoren"), "中國"));
  EXPECT_FALSE(CLexiconWrapper::selectCand("中國", {}, ""));
  CLexiconWrapper::queryNormal("ren");
  EXPECT_TRUE(CLexiconWrapper::selectCand("人", {"中國"}, "zhong'guo"));
  EXPECT_TRUE(Contains(UserPhrases("zhongguoren"), "中国人"));
}

// The candidate list survives the commit of an unlisted word, so the split text still comes from
// the nihao query.
TEST_F(SelectionTest, UnknownWordIsCommittedWithoutReleasingTheList) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("nihao");
  EXPECT_TRUE(CLexiconWrapper::selectCand("没有", {}, ""));
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "ni'hao");
}

// The tests put stack-owned nodes into the query's result list. Forget must run before such a node
// leaves scope, or the list keeps a dangling pointer.
class SplitTextTest : public EngineTest {
 protected:
  // Puts `node` first in the pinyin result list (the list does not own it).
  static void ShowFirst(CCandNode* node) {
    CandList* result = Engine()->GetPinYinQuery()->GetVectorCandNode();
    result->insert(result->begin(), node);
  }
  static void Forget(CCandNode* node) {
    CandList* result = Engine()->GetPinYinQuery()->GetVectorCandNode();
    std::erase(*result, node);
  }
  static SplitPinYinVector Split(const std::vector<std::string>& syllables) {
    SplitPinYinVector split;
    for (const std::string& text : syllables) {
      CSplitPinYin syllable;
      SolSingleton<CPinYinManager>::Singleton()->GetSplitPYByPinYin(text, syllable);
      split.push_back(syllable);
    }
    return split;
  }
  // Two chars per syllable: the initial's index, then the final's, each cast to char. A node built
  // this way names the split it came from.
  static std::string Code(const SplitPinYinVector& split) {
    std::string code;
    for (const CSplitPinYin& s : split) {
      code += static_cast<char>(s.m_nSMIndex);
      code += static_cast<char>(s.m_nYMIndex);
    }
    return code;
  }
};

// Four digits are typed, so only four letters of the recorded ni'hao split are shown: "ni'ha".
TEST_F(SplitTextTest, NineKeySplitTextIsCutToTheTypedDigits) {
  CLexiconWrapper::setInputMethod(PY_9G);
  CLexiconWrapper::querySelect("", "6442");
  SplitPinYinVector split = Split({"ni", "hao"});
  Engine()->SetSplitPinYin(&split);
  CCandNode node;
  node.m_sCode = Code(split);
  ShowFirst(&node);
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "ni'ha");
  Forget(&node);
}

// The node's code matches no recorded split, so the text of the first recorded split is used.
TEST_F(SplitTextTest, CodeWithoutMatchingSplitFallsBackToTheFirstSplit) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("nihao");
  ASSERT_FALSE(Engine()->GetSplitPinYins()->empty());
  CCandNode node;
  node.m_sCode = Code(Split({"zhong", "guo", "ren"}));
  ShowFirst(&node);
  // Never the binary index code itself.
  EXPECT_EQ(CLexiconWrapper::getCandSplit(), "ni'hao");
  Forget(&node);
}

// An empty split is not recorded. The same split set twice is recorded twice. A new query clears
// the record, so its first entry is that query's own split.
TEST_F(SplitTextTest, SplitsAreRecordedInOrderWithRepeatsButNeverEmpty) {
  CLexiconWrapper::setInputMethod(PY_26);
  CLexiconWrapper::queryNormal("nihao");
  const size_t before = Engine()->GetSplitPinYins()->size();
  SplitPinYinVector empty;
  Engine()->SetSplitPinYin(&empty);
  EXPECT_EQ(Engine()->GetSplitPinYins()->size(), before);
  SplitPinYinVector split = Split({"ma"});
  Engine()->SetSplitPinYin(&split);
  Engine()->SetSplitPinYin(&split);
  EXPECT_EQ(Engine()->GetSplitPinYins()->size(), before + 2);
  // The next query starts a new record.
  CLexiconWrapper::queryNormal("ma");
  EXPECT_EQ(JoinSplitText(Engine()->GetSplitPinYins()->front()), "ma");
}

}  // namespace
