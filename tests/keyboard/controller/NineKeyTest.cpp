// Typing and picking on the nine-key pad: digits bring candidates and
// syllables, partial then complete picks commit once, association words
// follow, backspace takes back each step, "1" and "0" type directly.
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;

// 64426 on the pad splits as 64|426, read ni'hao, which is why the strip holds 你好 and the syllable
// label shows "ni'hao".
TEST_F(ControllerTest, DigitsComposeAndPartialThenCompletePicksCommitOnce) {
  Start();
  Type("64426");
  tavrini::keyboard::IMEModel& model = Keyboard().ime();
  EXPECT_EQ(model.t9Code, "64426");
  // One input-stack entry per typed digit, in typing order; picks and rows push further entries on
  // top.
  EXPECT_EQ(model.inputStack, (Words{"6", "4", "4", "2", "6"}));
  EXPECT_TRUE(modeltest::Contains(Strip(), "你好"));
  EXPECT_EQ(Keyboard().wordPicker->label().text(), Keyboard().splitLbl()->text());
  EXPECT_EQ(Keyboard().splitLbl()->text(), "ni'hao");
  // While composing, bOrigin is false and the pad's table lists the syllables the digits can start
  // with, "ni" among them.
  EXPECT_FALSE(Keyboard().t9Layout()->bOrigin);
  EXPECT_TRUE(modeltest::Contains(Keyboard().t9Layout()->tbldata, "ni"));
  // Key 7 reads 清空 while anything is being composed and ^_^ when idle, as checked again below.
  EXPECT_EQ(WorkKey(7), "清空");

  // 你 covers the first syllable only: nothing reaches the host yet.
  Run({"cand 你"});
  EXPECT_EQ(Text(), "");
  // The partial pick becomes a new top entry of the input stack, above the five digits, so one
  // backspace can take it back on its own.
  EXPECT_EQ(model.inputStack.back(), "888");
  EXPECT_TRUE(modeltest::Contains(Strip(), "好"));

  Run({"cand 好"});
  EXPECT_EQ(Text(), "你好");
  EXPECT_TRUE(model.abcThinkMode);
  // In the small dictionary, 吗 and 啊 are the association words that follow 你好.
  EXPECT_EQ(Strip(), (Words{"吗", "啊"}));
  EXPECT_EQ(Keyboard().wordPicker->label().text(), "");
  // The committed word empties the picker label and puts the pad back on its own keys.
  EXPECT_TRUE(Keyboard().t9Layout()->bOrigin);
  EXPECT_EQ(WorkKey(7), "清空") << "association words count as composing";

  // An association word types itself and has none of its own here.
  Run({"cand 吗"});
  EXPECT_EQ(Text(), "你好吗");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_FALSE(model.abcThinkMode);
  EXPECT_EQ(WorkKey(7), "^_^");
}

TEST_F(ControllerTest, NineKeyBackspaceTakesBackEachStepThenDeletes) {
  Start();
  Host().setText("a");
  Type("64426");
  Run({"cand 你"});
  // The first backspace only undoes the pick: the picks are emptied and the code is again the full
  // 64426.
  Run({"key ⌫"});  // the pick goes first
  tavrini::keyboard::IMEModel& model = Keyboard().ime();
  EXPECT_TRUE(model.t9SPSelected.empty());
  EXPECT_EQ(model.t9Code, "64426");
  // After that, each backspace drops one digit: 64426, 6442, 644, 64, 6.
  for (std::string code : {"6442", "644", "64", "6"}) {
    Run({"key ⌫"});
    EXPECT_EQ(model.t9Code, code);
  }
  // This backspace empties the code and ends the composition; the host's "a" is only deleted by
  // the next one.
  Run({"key ⌫"});
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_TRUE(Keyboard().t9Layout()->bOrigin);
  EXPECT_EQ(WorkKey(7), "^_^");
  EXPECT_EQ(Text(), "a") << "ending the composition deletes nothing";
  Run({"key ⌫"});
  EXPECT_EQ(Text(), "");
}

TEST_F(ControllerTest, SyllableRowsRefineTheComposition) {
  Start();
  Type("64426");
  Run({"row ni"});
  tavrini::keyboard::IMEModel& model = Keyboard().ime();
  EXPECT_EQ(model.t9Select, "ni");
  // The row "ni" uses up the digits 64, which leaves 426 still to be read.
  EXPECT_EQ(model.t9LeftCode, "426");
  EXPECT_EQ(model.inputStack.back(), "ni");
  EXPECT_EQ(Text(), "");
  // Backspace undoes the row choice and restores the whole code.
  Run({"key ⌫"});
  EXPECT_EQ(model.t9Select, "");
  EXPECT_EQ(model.t9LeftCode, "64426");
}

TEST_F(ControllerTest, AssociationWordsAreDismissedByOneBackspaceAfterAnyEnding) {
  // Each way out of association mode must leave backspace deleting again.
  const std::vector<std::string> endings = {"key 0", "key 清空", "key ⏎"};
  for (const std::string& ending : endings) {
    SCOPED_TRACE(ending);
    Start();
    Type("64426");
    Run({"cand 你好"});
    ASSERT_TRUE(Keyboard().ime().abcThinkMode);
    Run({ending});
    EXPECT_FALSE(Keyboard().ime().abcThinkMode);
    // The expected text is the host text with one deleteBackward applied, so the check holds
    // whatever the ending typed.
    tavrini::host::TextBuffer expected;
    expected.setText(Text());
    expected.deleteBackward();
    Run({"key ⌫"});
    EXPECT_EQ(Text(), expected.text()) << "backspace deleted one character";
    Host().setText("");
    // Destroying the simulator here means the next Start() builds a new keyboard with no earlier
    // one still alive.
    simulator_.reset();
  }
}

TEST_F(ControllerTest, OneAndZeroKeysTypeDirectly) {
  Start();
  Run({"key 0"});
  // Zero with no composition types a space.
  EXPECT_EQ(Text(), " ") << "zero with the tools showing is a space";
  Type("64");
  Run({"key 1"});
  EXPECT_EQ(Text(), " 1");
  EXPECT_EQ(Keyboard().ime().t9Code, "64") << "the composition stays";
  const std::string first = Strip().front();
  // Zero while composing commits the strip's first word and clears the code.
  Run({"key 0"});
  EXPECT_EQ(Text(), " 1" + first);
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(Keyboard().ime().t9Code, "");
}

TEST_F(ControllerTest, ZeroKeyCommitsTheEarlierPicksWithTheFirstWordAndLearnsIt) {
  Start();
  // 42662 reads hao'ma; picking 号 covers hao and leaves the strip offering 吗 for ma.
  Type("42662");
  Run({"cand 号"});
  ASSERT_EQ(Strip().front(), "吗");
  Run({"key 0"});
  EXPECT_EQ(Text(), "号吗");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(Keyboard().ime().t9Code, "");
  // Learned as the strip's pick of 吗 would have taught it.
  Type("42662");
  EXPECT_EQ(Strip().front(), "号吗");
}

TEST_F(ControllerTest, DigitsBeyondTheLimitAreIgnored) {
  Start();
  tavrini::keyboard::IMEModel& model = Keyboard().ime();
  model.setInputMethod(tavrini::keyboard::InputMethod::PY_9G);
  // Forty digits are fed straight to the model, so the single key press takes the code to 41; the
  // next press is refused and the strip stays as it was.
  for (int i = 0; i < 40; ++i) model.t9TypeDigit("2");
  Run({"key 2"});
  EXPECT_EQ(model.t9Code.size(), 41u);
  const Words words = Strip();
  Run({"key 3"});
  EXPECT_EQ(model.t9Code.size(), 41u);
  EXPECT_EQ(Strip(), words);
}

}  // namespace
