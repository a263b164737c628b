// Backspace takes back one input step: a typed digit or letter, a syllable
// chosen in the pad's list, or a partial pick, each restoring the codes that
// the next query runs on. Taken-back picks are not learned.
#include "tests/keyboard/model/ModelFixture.h"

namespace {

using namespace modeltest;

// The nine-key fields that backspace reads and writes.
struct NineKey {
  // Maps in order to t9Code, t9LeftCode, t9Select, inputStack, t9SPSelected, t9SPPY and
  // t9SPParsed, as Apply and Read pair them.
  std::string code, left, select;
  Words stack, picks, pinyin, parsed;
  // Defaulted equality compares all seven fields, so one EXPECT_EQ checks a whole state.
  bool operator==(const NineKey&) const = default;
};

void Apply(IMEModel& model, const NineKey& state) {
  model.t9Code = state.code;
  model.t9LeftCode = state.left;
  model.t9Select = state.select;
  model.inputStack = state.stack;
  model.t9SPSelected = state.picks;
  model.t9SPPY = state.pinyin;
  model.t9SPParsed = state.parsed;
  model.t9SelectedPY.clear();
  // t9SelectedPY is kept as the pinyin parts joined, which each backspace must preserve.
  for (const std::string& part : state.pinyin) model.t9SelectedPY += part;
}

NineKey Read(const IMEModel& model) {
  // t9SelectedPY is left out and checked separately against the joined pinyin.
  return {model.t9Code,       model.t9LeftCode, model.t9Select,  model.inputStack,
          model.t9SPSelected, model.t9SPPY,     model.t9SPParsed};
}

std::string Joined(const Words& parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

TEST_F(ModelTest, NineKeyBackspaceTakesBackTheLastStep) {
  const Words typed = {"6", "4", "4", "2", "6"};
  auto with = [](Words stack, std::initializer_list<const char*> more) {
    for (const char* entry : more) stack.push_back(entry);
    return stack;
  };
  const struct {
    const char* what;
    // In these states a "888" stack entry marks a pick; an empty parsed part means the pick took
    // digits only, a parsed "ni" that it took the selected syllable.
    NineKey before;
    // One state per backspace: in the syllable case, choosing ni left 426 of 64426, and one
    // backspace brings back left code 64426, an empty selection and the five typed digits.
    std::vector<NineKey> after;  // after each backspace
  } cases[] = {
      {"a typed digit",
       {"644", "644", "", {"6", "4", "4"}, {}, {}, {}},
       {{"64", "64", "", {"6", "4"}, {}, {}, {}}}},
      {"a syllable from the list",
       {"64426", "426", "ni", with(typed, {"ni"}), {}, {}, {}},
       {{"64426", "64426", "", typed, {}, {}, {}}}},
      {"a digit typed after a syllable",
       {"644262", "4262", "ni", with(typed, {"ni", "2"}), {}, {}, {}},
       {{"64426", "426", "ni", with(typed, {"ni"}), {}, {}, {}}}},
      {"a pick of digits",
       {"64426", "426", "", with(typed, {"888"}), {"你"}, {"ni"}, {""}},
       {{"64426", "64426", "", typed, {}, {}, {}}}},
      {"a pick of the selection",
       {"64426", "426", "", with(typed, {"ni", "888"}), {"你"}, {"ni"}, {"ni"}},
       {{"64426", "426", "ni", with(typed, {"ni"}), {}, {}, {}}}},
      {"a pick of the selection and digits",
       {"6442662", "62", "", {"6", "4", "4", "2", "6", "6", "2", "ni", "888"}, {"你好"}, {"ni'hao"}, {"ni"}},
       {{"6442662", "42662", "ni", {"6", "4", "4", "2", "6", "6", "2", "ni"}, {}, {}, {}}}},
      {"a digit typed after a pick: the pick goes first",
       {"644262", "4262", "", with(typed, {"888", "2"}), {"你"}, {"ni"}, {""}},
       {{"644262", "644262", "", with(typed, {"888"}), {}, {}, {}},
        {"64426", "64426", "", typed, {}, {}, {}}}},
      {"a pick of digits after a pick of the selection",
       {"64426", "", "", with(typed, {"ni", "888", "888"}), {"你", "好"}, {"ni", "hao"}, {"ni", ""}},
       {{"64426", "426", "", with(typed, {"ni", "888"}), {"你"}, {"ni"}, {"ni"}},
        {"64426", "426", "ni", with(typed, {"ni"}), {}, {}, {}},
        {"64426", "64426", "", typed, {}, {}, {}}}},
      {"nothing typed", {"", "", "", {}, {}, {}, {}}, {{"", "", "", {}, {}, {}, {}}}},
  };
  IMEModel& model = Model();
  // Apply overwrites every field Read compares, so no case depends on the one before it.
  for (const auto& c : cases) {
    Apply(model, c.before);
    for (size_t step = 0; step < c.after.size(); ++step) {
      model.t9Back();
      // In the mixed case, undoing 你好 (pinyin ni'hao, parsed ni) expects the left code to grow
      // from 62 to the code's last five digits, 42662, and ni to return as the selection.
      EXPECT_EQ(Read(model), c.after[step]) << c.what << ", backspace " << step + 1;
      EXPECT_EQ(model.t9SelectedPY, Joined(model.t9SPPY)) << c.what;
    }
  }
}

TEST_F(ModelTest, LetterKeyboardBackspaceUndoesTheLastPickFirst) {
  const struct {
    const char* what;
    Words picks, pinyin;
    const char* codeLeft;
    const char* code;
    Words picksAfter;
    const char* candAfter;
    const char* codeAfter;
  } cases[] = {
      {"a typed letter", {}, {}, "nihao", "nihao", {}, "", "niha"},
      {"one pick", {"你"}, {"ni"}, "haoma", "haoma", {}, "nihaoma", "nihaoma"},
      {"two picks", {"你", "好"}, {"ni", "hao"}, "ma", "ma", {"你"}, "你haoma", "haoma"},
      {"a pick of two syllables", {"你好"}, {"ni'hao"}, "ma", "ma", {}, "ni'haoma", "nihaoma"},
      {"nothing typed", {}, {}, "", "", {}, "", ""},
  };
  IMEModel& model = Model();
  for (const auto& c : cases) {
    // reset26 clears the letter-keyboard state so nothing from the previous case carries over.
    model.reset26();
    model.abcSPSelected = c.picks;
    model.abcSPPY = c.pinyin;
    model.abcSelectedPY = Joined(c.pinyin);
    model.codeLeft = c.codeLeft;
    model.abcCode = c.code;
    // Only the last pick is undone: with 你 and 好 over ma, the candidate is the kept pick then hao
    // and ma, 你haoma; a two-syllable pick keeps its apostrophe in the candidate, ni'haoma, but not
    // in the code, nihaoma.
    model.abc26Back();
    EXPECT_EQ(model.abcSPSelected, c.picksAfter) << c.what;
    EXPECT_EQ(model.abcCand, c.candAfter) << c.what;
    EXPECT_EQ(model.abcCode, c.codeAfter) << c.what;
    EXPECT_EQ(model.abcSelectedPY, Joined(model.abcSPPY)) << c.what;
    // Picks and their pinyin stay paired one to one.
    EXPECT_EQ(model.abcSPPY.size(), model.abcSPSelected.size()) << c.what;
  }
}

TEST_F(ModelTest, BackspaceOnInconsistentFieldsStaysInsideTheStrings) {
  IMEModel& model = Model();
  // A syllable longer than the selection and the codes, and a pick whose
  // pinyin is longer than every code.
  Apply(model, {"6", "", "n", {"nihao"}, {}, {}, {}});
  model.t9Back();
  EXPECT_EQ(model.t9Select, "");
  EXPECT_EQ(model.t9LeftCode, "6");
  Apply(model, {"", "", "", {"888"}, {"你好吗"}, {"ni'hao'ma"}, {}});
  model.t9Back();
  EXPECT_TRUE(model.inputStack.empty());
  EXPECT_EQ(model.codeBack(""), "");
  // codeBack drops the last character, not the last byte: 清空 loses 空 whole, and an empty code
  // stays empty.
  EXPECT_EQ(model.codeBack("清空"), "清");
}

TEST_F(ModelTest, NineKeyBackspaceReplaysTheQueriesItUndoes) {
  IMEModel& model = TypeDigits("6442662");
  struct Shown {
    Words words;
    std::string text;
    bool operator==(const Shown&) const = default;
  };
  auto show = [&] {
    Words words = model.getT9Words();
    return Shown{words, model.inputShows};
  };
  // Records the candidates and inputShows after each step, so each backspace can be compared with
  // the display from before the step it undoes.
  std::vector<Shown> steps = {show()};
  model.t9SelectSyllable("ni");
  steps.push_back(show());
  // A "888" entry goes on the stack before each pick, as in the states of the first test.
  model.inputStack.push_back("888");
  ASSERT_FALSE(model.getT9SpWord("你").committed);  // takes the selection
  steps.push_back(show());
  model.inputStack.push_back("888");
  ASSERT_FALSE(model.getT9SpWord("好").committed);  // takes digits only
  steps.push_back(show());
  // Three steps follow the start; backspaces undo them newest first, expecting recorded steps 2, 1
  // and then 0.
  for (size_t undone = steps.size() - 1; undone > 0; --undone) {
    model.t9Back();
    EXPECT_EQ(show(), steps[undone - 1]) << "after undoing step " << undone;
  }
}

TEST_F(ModelTest, PicksTakenBackAreNotLearned) {
  IMEModel& model = Model();
  TypeLetters("nihao");
  // 尼 is picked and taken back, so the commit of 你 then 号 yields 你号 alone.
  model.abcSP = "尼";
  ASSERT_FALSE(model.getSpWord().committed);
  model.abc26Back();
  model.getABCWords();
  model.abcSP = "你";
  ASSERT_FALSE(model.getSpWord().committed);
  model.getABCWords();
  model.abcSP = "号";
  const IMEModel::PickResult pick = model.getSpWord();
  ASSERT_TRUE(pick.committed);
  EXPECT_EQ(pick.text, "你号");

  // On the nine-key pad, a pick dropped by a reset is not learned either.
  TypeDigits("64426").getT9Words();
  ASSERT_FALSE(model.getT9SpWord("尼").committed);
  // resetT9Abc drops the uncommitted 尼 pick before 你 and 号 are picked.
  model.resetT9Abc();
  TypeDigits("64426").getT9Words();
  ASSERT_FALSE(model.getT9SpWord("你").committed);
  model.getT9Words();
  ASSERT_TRUE(model.getT9SpWord("号").committed);

  // After Restart, fresh queries show what was learned: 你号 for nihao, and neither 尼号 nor 尼你号 for
  // letters or digits.
  Restart();
  const Words letters = TypeLetters("nihao");
  EXPECT_TRUE(Contains(letters, "你号"));
  EXPECT_FALSE(Contains(letters, "尼号"));
  EXPECT_FALSE(Contains(letters, "尼你号"));
  const Words digits = TypeDigits("64426").getT9Words();
  EXPECT_FALSE(Contains(digits, "尼号"));
  EXPECT_FALSE(Contains(digits, "尼你号"));
}

}  // namespace
