// Candidate picks on both pads: final picks commit with association words
// and empty the pad; partial picks take their syllables out of the codes.
#include "tests/keyboard/model/ModelFixture.h"

namespace {

using namespace modeltest;
using Pick = IMEModel::PickResult;

void ExpectPick(const Pick& pick, bool committed, const std::string& text, const std::string& shown,
                const Words& thinks) {
  EXPECT_EQ(pick.committed, committed);
  EXPECT_EQ(pick.text, text);
  EXPECT_EQ(pick.shown, shown);
  EXPECT_EQ(pick.thinks, thinks);
}

TEST_F(ModelTest, NineKeyPicksWithoutSelectionTakeDigits) {
  IMEModel& model = TypeDigits("6442662");
  model.getT9Words();
  model.inputStack.push_back("888");
  ExpectPick(model.getT9SpWord("你"), false, "", "你'hao'ma", {});
  EXPECT_EQ(model.t9LeftCode, "42662");
  EXPECT_EQ(model.t9Code, "6442662");
  EXPECT_EQ(model.t9SPParsed, Words{""});  // a pick of digits only still has its entry

  model.getT9Words();
  model.inputStack.push_back("888");
  ExpectPick(model.getT9SpWord("好"), false, "你", "你好'ma", {});
  EXPECT_EQ(model.t9LeftCode, "62");
  EXPECT_EQ(model.t9SelectedPY, "nihao");
  EXPECT_EQ(model.t9SPPY, (Words{"ni", "hao"}));
  EXPECT_EQ(model.t9SPSelected, (Words{"你", "好"}));

  // The final pick commits every word, asks for association words of all of
  // them, and empties the pad.
  model.getT9Words();
  model.inputStack.push_back("888");
  ExpectPick(model.getT9SpWord("吗"), true, "你好吗", "你好吗", model.getThinks("你好吗"));
  EXPECT_TRUE(model.t9SPSelected.empty());
  EXPECT_TRUE(model.t9SPPY.empty());
  EXPECT_TRUE(model.inputStack.empty());
  EXPECT_EQ(model.t9Code, "");
  EXPECT_EQ(model.inputShows, "");
}

TEST_F(ModelTest, NineKeyFinalPickWithoutPartialPicks) {
  IMEModel& model = TypeDigits("64426");
  model.getT9Words();
  model.inputStack.push_back("888");
  ExpectPick(model.getT9SpWord("你好"), true, "你好", "你好", {"吗", "啊"});
  EXPECT_TRUE(model.inputStack.empty());
  EXPECT_EQ(model.t9LeftCode, "");
}

TEST_F(ModelTest, NineKeyPicksTakeSelectedSyllablesFirst) {
  const struct {
    const char* digits;
    Words syllables;  // chosen in the pad's list before the pick
    const char* word;
    const char* select;  // t9Select afterwards
    const char* left;    // t9LeftCode afterwards
  } cases[] = {
      {"64426", {"ni"}, "你", "", "426"},         // the pick covers the selection exactly
      {"64426", {"ni", "hao"}, "你", "hao", ""},  // the pick covers a part of it
      {"6442662", {"ni"}, "你好", "", "62"},      // the pick covers it and three digits more
  };
  for (const auto& c : cases) {
    IMEModel& model = TypeDigits(c.digits);
    for (const std::string& syllable : c.syllables) model.t9SelectSyllable(syllable);
    model.getT9Words();
    model.inputStack.push_back("888");
    EXPECT_FALSE(model.getT9SpWord(c.word).committed) << c.word;
    EXPECT_EQ(model.t9SPParsed, Words{"ni"}) << c.word;
    EXPECT_EQ(model.t9Select, c.select) << c.word;
    EXPECT_EQ(model.t9LeftCode, c.left) << c.word;
    model.resetT9Abc();
  }
}

TEST_F(ModelTest, LetterKeyboardPicksLeaveTheRestOfTheLetters) {
  IMEModel& model = Model();
  TypeLetters("nihaoma");
  model.abcSP = "你";
  ExpectPick(model.getSpWord(), false, "", "", {});
  EXPECT_EQ(model.abcCode, "haoma");
  EXPECT_EQ(model.codeLeft, "haoma");
  model.getABCWords();
  model.abcSP = "好";
  ExpectPick(model.getSpWord(), false, "你", "", {});
  EXPECT_EQ(model.abcCode, "ma");
  EXPECT_EQ(model.abcSelectedPY, "nihao");
  EXPECT_EQ(model.abcSPPY, (Words{"ni", "hao"}));
  model.getABCWords();
  model.abcSP = "吗";
  ExpectPick(model.getSpWord(), true, "你好吗", "你好吗", model.getThinks("你好吗"));
  EXPECT_TRUE(model.abcSPSelected.empty());
  EXPECT_EQ(model.abcCode, "");
}

TEST_F(ModelTest, EveryWubiPickIsFinal) {
  IMEModel& model = Model();
  TypeLetters("wq", Method::WB_26);
  model.abcSP = "你";
  const Pick pick = model.getSpWord();
  EXPECT_TRUE(pick.committed);
  EXPECT_EQ(pick.text, "你");
  EXPECT_TRUE(model.abcSPSelected.empty());
}

TEST_F(ModelTest, WubiPicksCommitAndLearnTheWordWithoutItsCodeHint) {
  IMEModel& model = Model();
  auto usage = [](const std::string& word) {
    for (const CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
      if (node->m_sWord == word) return node->m_nFreq;
    }
    return -1;
  };
  ASSERT_EQ(TypeLetters("wq", Method::WB_26), (Words{"你", "你好vb", "你们iy"}));
  ASSERT_EQ(usage("你好"), 0);
  model.abcSP = "你好vb";  // as the strip shows it
  const Pick pick = model.getSpWord();
  EXPECT_TRUE(pick.committed);
  EXPECT_EQ(pick.text, "你好");
  EXPECT_EQ(pick.thinks, model.getThinks("你好"));
  TypeLetters("wq", Method::WB_26);
  EXPECT_EQ(usage("你好"), 1) << "the dictionary word was learned";

  // A commit key takes the same road.
  EXPECT_EQ(TypeLetters("w", Method::WB_26).front(), "你q");
  EXPECT_EQ(model.commitWord("你q", false), "你");
  EXPECT_EQ(model.abcCode, "");
}

TEST_F(ModelTest, LetterPartialPickLeavesTheTypedLettersAfterThoseItCovers) {
  // A separator the user typed stays part of the code, after the pick and
  // when backspace takes the pick back. (A pick that divides the letters
  // otherwise than the best candidate is in the full-dictionary tests.)
  const struct {
    const char* typed;
    const char* word;
    const char* left;   // abcCode after the pick
    const char* split;  // shown after the next query
  } cases[] = {
      {"xingren", "行", "ren", "ren"},
      {"xing'ren", "行", "ren", "ren"},
      {"zhongguo'ren", "中", "guo'ren", "guo'ren"},
  };
  IMEModel& model = Model();
  for (const auto& c : cases) {
    TypeLetters(c.typed);
    model.abcSP = c.word;
    ASSERT_FALSE(model.getSpWord().committed) << c.typed;
    EXPECT_EQ(model.abcCode, c.left) << c.typed;
    model.getABCWords();
    EXPECT_EQ(model.inputShows, std::string(c.word) + c.split) << c.typed;
    // Undoing the pick gives back the code exactly as typed.
    model.abc26Back();
    EXPECT_EQ(model.abcCode, c.typed) << c.typed;
    EXPECT_TRUE(model.abcSPSelected.empty()) << c.typed;
  }
}

TEST_F(ModelTest, DigitsAfterTheSelection) {
  IMEModel& model = Model();
  model.t9Select = "ni";
  model.t9LeftCode = "426";
  EXPECT_EQ(model.getAfterSelectCode(), "6");
  EXPECT_EQ(model.t9LeftCode, "6");
  model.t9LeftCode = "";
  model.t9Code = "64426";
  EXPECT_EQ(model.getAfterSelectCode(), "426");
  model.t9Select = "nihaoma";
  EXPECT_EQ(model.getAfterSelectCode(), "");
}

}  // namespace
