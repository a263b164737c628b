// The letter keyboard in pinyin, Wubi and English: letters, the separator,
// space, comma and full stop, enter, and the punctuation list.
#include "keyboard/model/Settings.h"
#include "tests/keyboard/controller/ControllerFixture.h"

namespace {

using namespace controllertest;
using tavrini::keyboard::Settings;

class LetterKeyboardTest : public ControllerTest {
 protected:
  void StartIn(InputMode mode) {
    Settings::sharedInstance().storeKeyboardType(1);
    Settings::sharedInstance().storeInputMode(static_cast<long>(mode));
    Start();
  }
};

TEST_F(LetterKeyboardTest, PinyinLettersComposeAndCommitKeysInsertTheFirstWord) {
  StartIn(InputMode::ChineseABC);
  Type("ni");
  EXPECT_EQ(Keyboard().ime().abcCode, "ni");
  EXPECT_EQ(Strip().front(), "你");
  EXPECT_EQ(Keyboard().splitLbl()->text(), Keyboard().wordPicker->label().text());
  EXPECT_EQ(WorkKey(26), "'");
  EXPECT_EQ(WorkKey(30), "，");

  Run({"key #30"});  // the comma key while composing
  EXPECT_EQ(Text(), "你，");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(WorkKey(26), "符");

  Type("ni");
  Run({"key #32"});  // full stop
  Type("ni");
  Run({"key #31"});  // space
  EXPECT_EQ(Text(), "你，你。你");

  Type("ni");
  Run({"key #26", "key #26"});  // the separator, once only
  EXPECT_EQ(Keyboard().ime().abcCode, "ni'");
  Type("hao");
  Run({"key ⏎"});
  EXPECT_EQ(Text(), "你，你。你nihao") << "enter commits the letters as shown";
}

TEST_F(LetterKeyboardTest, PinyinPicksAndPunctuationList) {
  StartIn(InputMode::ChineseABC);
  Type("nihao");
  Run({"cand 你"});
  EXPECT_EQ(Text(), "") << "a partial pick";
  Run({"cand 好"});
  EXPECT_EQ(Text(), "你好");
  EXPECT_TRUE(Keyboard().ime().abcThinkMode);
  Run({"key ⌫"});  // dismisses the association words only
  EXPECT_EQ(Text(), "你好");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));

  Run({"key #32"});  // "，" idle: the punctuation list
  EXPECT_EQ(Strip().front(), "。");
  EXPECT_EQ(WorkKey(26), "符");
  Run({"key ⌫"});
  EXPECT_EQ(Text(), "你好") << "backspace closes the list first";
  Run({"key #32", "cand ？"});
  EXPECT_EQ(Text(), "你好？");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));

  // Association words give the composing keys; the separator with no code
  // is typed, and it ends the association words.
  Type("nihao");
  Run({"cand 你好", "key #26"});
  EXPECT_EQ(Text(), "你好？你好'");
  EXPECT_FALSE(Keyboard().ime().abcThinkMode);
}

TEST_F(LetterKeyboardTest, WubiCodesAndPunctuationLeaveNoCodeBehind) {
  StartIn(InputMode::ChineseWB);
  Type("wq");
  EXPECT_EQ(Strip().front(), "你");
  EXPECT_EQ(WorkKey(26), "符") << "Wubi keeps its keys";
  Run({"key #31"});
  EXPECT_EQ(Text(), "你");

  Type("wq");
  Run({"key #32"});  // "，": the list opens over the code
  EXPECT_EQ(Keyboard().ime().abcCode, "wq");
  Run({"cand ！"});
  EXPECT_EQ(Text(), "你！");
  EXPECT_EQ(Keyboard().ime().abcCode, "") << "the mark ends the code too";
  Type("a");
  EXPECT_EQ(Keyboard().ime().abcCode, "a");
}

TEST_F(LetterKeyboardTest, CommitKeysCommitTheEarlierPicksWithTheFirstWordAndLearnIt) {
  // 号 then 吗 is no phrase of the dictionary: committed through a pick, it
  // is learned and comes first the next time.
  StartIn(InputMode::ChineseABC);
  ASSERT_EQ(Strip(), (Words{"⌨", "☸"}));
  const struct {
    const char* key;
    const char* text;
  } keys[] = {{"key #31", "号吗"}, {"key #30", "号吗，"}, {"key #32", "号吗。"}};
  for (const auto& k : keys) {
    Host().setText("");
    Type("haoma");
    Run({"cand 号"});
    ASSERT_EQ(Strip().front(), "吗") << k.key;
    Run({k.key});
    EXPECT_EQ(Text(), k.text) << k.key;
    EXPECT_EQ(Strip(), (Words{"⌨", "☸"})) << k.key;
    EXPECT_TRUE(Keyboard().ime().abcSPSelected.empty()) << k.key;
  }
  Type("haoma");
  EXPECT_EQ(Strip().front(), "号吗");
}

TEST_F(LetterKeyboardTest, WubiChoicesCommitTheWordWithoutItsCodeHint) {
  StartIn(InputMode::ChineseWB);
  Type("wq");
  ASSERT_EQ(Strip(), (Words{"你", "你好vb", "你们iy"}));
  Run({"cand 你好vb"});
  EXPECT_EQ(Text(), "你好");

  Host().setText("");
  Type("wq");
  Run({"touch 300 17", "cell 你们iy"});  // the grid shows the hints too
  EXPECT_EQ(Text(), "你们");

  Host().setText("");
  Type("w");
  ASSERT_EQ(Strip().front(), "你q");
  Run({"key #31"});
  EXPECT_EQ(Text(), "你");
}

TEST_F(LetterKeyboardTest, APunctuationMarkChosenInTheGridCommitsWithoutAssociation) {
  const struct {
    InputMode mode;
    const char* code;  // typed before the list opens
  } cases[] = {{InputMode::ChineseABC, ""}, {InputMode::ChineseWB, "wq"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    StartIn(c.mode);
    Host().setText("");
    Type(c.code);
    Run({"key #32", "touch 300 17"});  // the list, then the grid with it
    ASSERT_NE(Run({"state"}).find("panel\tgrid\n"), std::string::npos);
    Run({"cell ？"});
    EXPECT_EQ(Text(), "？");
    EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
    EXPECT_FALSE(Keyboard().ime().abcThinkMode);
    EXPECT_EQ(Keyboard().ime().abcCode, "");
    EXPECT_NE(Run({"state"}).find("panel\tnone\n"), std::string::npos) << "the grid closed";
  }
}

TEST_F(LetterKeyboardTest, EnglishTypesStraightIntoTheHost) {
  StartIn(InputMode::English);
  Host().setText("x");
  Type("hi");
  Run({"key #31", "key ⏎", "key ⌫", "key ⌫"});
  EXPECT_EQ(Text(), "xhi");
  EXPECT_EQ(Strip(), (Words{"⌨", "☸"}));
  EXPECT_EQ(Keyboard().ime().abcCode, "");
}

TEST_F(LetterKeyboardTest, LettersBeyondTheLimitAreIgnored) {
  StartIn(InputMode::ChineseABC);
  Keyboard().ime().abcCode = std::string(41, 'a');
  Run({"key b"});
  EXPECT_EQ(Keyboard().ime().abcCode, std::string(41, 'a'));
}

}  // namespace
