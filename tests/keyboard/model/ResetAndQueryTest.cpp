// The two resets and the queries: which fields each one empties or writes,
// the nine-key query with selected syllables and partial picks, the letter
// keyboard in pinyin, Wubi's fifth letter, and the query by key layout that
// answers nothing.
#include "tests/keyboard/model/ModelFixture.h"

namespace {

using namespace modeltest;

std::vector<std::string*> StringFields(IMEModel& model) {
  return {
      &model.t9Select,          &model.t9Code,    &model.t9LeftCode, &model.t9CurCode,    &model.t9SelectedPY,
      &model.t9AfterSelectCode, &model.candSplit, &model.inputShows, &model.codeLeft,     &model.abcCode,
      &model.abcAfterSPCode,    &model.abcSP,     &model.abcCand,    &model.abcSelectedPY};
}

// Nine pointers to the model's word lists, used like `StringFields`: to fill every list and to
// compare snapshots position by position.
std::vector<Words*> ListFields(IMEModel& model) {
  return {&model.t9SPSelected, &model.t9SPParsed,    &model.t9SPPY,  &model.t9tblCands, &model.words,
          &model.inputStack,   &model.abcSPSelected, &model.abcSPPY, &model.abcSPCode};
}

// Every field of the model set to something, so that a reset shows what it empties.
void FillEveryField(IMEModel& model) {
  // "x" is not empty, so after a reset an emptied field reads "" and a kept one still reads "x".
  for (std::string* field : StringFields(model)) *field = "x";
  for (Words* list : ListFields(model)) *list = {"x"};
  model.abcThinkMode = true;
  model.inputState = tavrini::keyboard::InputState::Sp;
}

TEST_F(ModelTest, EachResetEmptiesItsOwnPadAndTheSharedFields) {
  IMEModel& model = Model();
  FillEveryField(model);
  // `resetT9Abc` empties the nine-key fields together with `inputShows` and `inputStack`. The
  // letter-keyboard fields keep their "x", and so do `t9CurCode`, `candSplit`, `codeLeft`,
  // `t9tblCands` and `abcThinkMode`.
  model.resetT9Abc();
  for (const std::string* emptied : {&model.t9Select, &model.t9Code, &model.t9AfterSelectCode,
                                     &model.t9LeftCode, &model.inputShows, &model.t9SelectedPY}) {
    EXPECT_EQ(*emptied, "");
  }
  for (const Words* emptied : {&model.t9SPSelected, &model.t9SPPY, &model.t9SPParsed, &model.inputStack}) {
    EXPECT_TRUE(emptied->empty());
  }
  for (const std::string* kept : {&model.t9CurCode, &model.candSplit, &model.codeLeft, &model.abcCode,
                                  &model.abcSP, &model.abcCand, &model.abcSelectedPY}) {
    EXPECT_EQ(*kept, "x");
  }
  EXPECT_EQ(model.t9tblCands, Words{"x"});
  EXPECT_EQ(model.abcSPSelected, Words{"x"});
  EXPECT_EQ(model.abcSPPY, Words{"x"});
  EXPECT_TRUE(model.abcThinkMode);

  // The fields are refilled because the first reset left several of them empty; without this, the
  // nine-key fields that `reset26` should keep would already read "".
  FillEveryField(model);
  // `reset26` mirrors the first reset. It empties the letter-keyboard fields with `inputShows` and
  // `inputStack`, and keeps the nine-key fields, `codeLeft`, `candSplit` and `inputState`.
  model.reset26();
  for (const std::string* emptied : {&model.abcCode, &model.abcAfterSPCode, &model.abcSP, &model.abcCand,
                                     &model.abcSelectedPY, &model.inputShows}) {
    EXPECT_EQ(*emptied, "");
  }
  for (const Words* emptied : {&model.abcSPSelected, &model.abcSPPY, &model.inputStack}) {
    EXPECT_TRUE(emptied->empty());
  }
  for (const std::string* kept : {&model.codeLeft, &model.candSplit, &model.t9Select, &model.t9Code,
                                  &model.t9LeftCode, &model.t9SelectedPY}) {
    EXPECT_EQ(*kept, "x");
  }
  EXPECT_EQ(model.t9SPSelected, Words{"x"});
  EXPECT_EQ(model.t9SPPY, Words{"x"});
  EXPECT_EQ(model.inputState, tavrini::keyboard::InputState::Sp);
}

TEST_F(ModelTest, NineKeyQueryShowsPicksBeforeTheSplit) {
  // On the phone keypad, n=6, i=4, h=4, a=2, o=6, m=6 and a=2, so "6442662" spells ni hao ma.
  IMEModel& model = TypeDigits("6442662");
  EXPECT_EQ(model.getT9Words().front(), "你好吗");
  // `candSplit` joins the parsed syllables with apostrophes, and `inputShows` copies it while
  // nothing is picked.
  EXPECT_EQ(model.candSplit, "ni'hao'ma");
  EXPECT_EQ(model.inputShows, model.candSplit);
  EXPECT_TRUE(Contains(model.getFirst9GPyParse(), "ni"));

  // Each pick is followed by a query. After 你 and 好 are picked, only "62" is left, which parses to
  // "ma"; `inputShows` puts the picks in front of that split, giving "你好ma".
  model.getT9SpWord("你");
  model.getT9Words();
  model.getT9SpWord("好");
  EXPECT_EQ(model.getT9Words().front(), "吗");
  EXPECT_EQ(model.candSplit, "ma");
  EXPECT_EQ(model.inputShows, "你好ma");

  // Nothing left to query: no words, but the texts are still refreshed.
  model.t9LeftCode.clear();
  // With `t9LeftCode` empty, the query returns no words, yet it still writes `candSplit` and
  // `inputShows`.
  EXPECT_TRUE(model.getT9Words().empty());
  EXPECT_EQ(model.candSplit, "");
  EXPECT_EQ(model.inputShows, "你好");
}

TEST_F(ModelTest, NineKeySyllablesChosenInTheListNarrowTheQuery) {
  IMEModel& model = TypeDigits("64426");
  // Each typed digit is pushed onto `inputStack` in order, and `t9CurCode` holds only the last
  // one.
  EXPECT_EQ(model.inputStack, (Words{"6", "4", "4", "2", "6"}));
  EXPECT_EQ(model.t9CurCode, "6");
  // Choosing "ni" uses up the first two digits, "64", which leaves "426" in `t9LeftCode`.
  model.t9SelectSyllable("ni");
  EXPECT_EQ(model.t9Select, "ni");
  EXPECT_EQ(model.t9LeftCode, "426");
  EXPECT_EQ(model.getT9Words().front(), "你好");
  EXPECT_TRUE(Contains(model.getFirst9GPyParse(), "hao"));
  // "hao" uses up "426". `t9Select` appends the syllable, giving "nihao", and the left code is now
  // empty.
  model.t9SelectSyllable("hao");
  EXPECT_EQ(model.t9Select, "nihao");
  EXPECT_EQ(model.t9LeftCode, "");
  // No digit left: the next syllable takes the place of the last one.
  model.t9SelectSyllable("gao");
  EXPECT_EQ(model.t9Select, "nigao");
  EXPECT_EQ(model.t9LeftCode, "");
  // The replaced "hao" is gone from the stack as well; only "ni" and "gao" follow the digits.
  EXPECT_EQ(model.inputStack, (Words{"6", "4", "4", "2", "6", "ni", "gao"}));
}

TEST_F(ModelTest, NineKeyCodeStopsAtItsLimit) {
  // The code is filled to exactly `kMaxT9Code` digits. The next digit is refused with `false`, and
  // neither `t9Code` nor the stack grows.
  IMEModel& model = TypeDigits(std::string(IMEModel::kMaxT9Code, '2'));
  EXPECT_FALSE(model.t9TypeDigit("3"));
  EXPECT_EQ(model.t9Code, std::string(IMEModel::kMaxT9Code, '2'));
  EXPECT_EQ(model.inputStack.size(), static_cast<size_t>(IMEModel::kMaxT9Code));
}

TEST_F(ModelTest, LetterKeyboardPinyinShowsPicksBeforeTheSplit) {
  IMEModel& model = Model();
  EXPECT_EQ(TypeLetters("nihaoma").front(), "你好吗");
  EXPECT_EQ(model.abcCand, "ni'hao'ma");
  EXPECT_EQ(model.inputShows, "ni'hao'ma");
  // `codeLeft` keeps the raw letters, while `abcCand` and `inputShows` show the apostrophe split.
  EXPECT_EQ(model.codeLeft, "nihaoma");
  // Setting `abcSP` and then calling `getSpWord` records 你 as a pick. The next query searches only
  // "hao'ma", and `abcCand` puts the pick in front of that rest.
  model.abcSP = "你";
  model.getSpWord();
  EXPECT_EQ(model.getABCWords().front(), "好吗");
  EXPECT_EQ(model.abcCand, "你hao'ma");
  EXPECT_EQ(model.inputShows, model.abcCand);
}

TEST_F(ModelTest, WubiDropsAFullCodeAndKeepsAFullCodeWithoutWords) {
  const struct {
    const char* typed;
    Words words;
    const char* code;  // abcCode, codeLeft and inputShows afterwards
    bool reset;        // the letter-keyboard picks and the stack were emptied
  } cases[] = {
      {"wqvba", {"工"}, "a", false},                     // the fifth letter starts a new code
      {"wqvbwqvba", {}, "wqvba", true},                  // one cut per query: five letters left, no word
      {"zzzz", {}, "zzzz", true},                        // a full code without a word
      {"zzz", {}, "zzz", false},                         // a shorter one is kept as it is
      {"w", {"你q", "你好qvb", "你们qiy"}, "w", false},  // the rest of each word's code comes along
  };
  // Each case starts from a Wubi `reset26`. `inputStack` and `abcCand` are then dirtied with "x",
  // so whether the query empties them shows in `reset`.
  for (const auto& c : cases) {
    IMEModel& model = Model();
    model.setInputMethod(Method::WB_26);
    model.reset26();
    model.abcCode = c.typed;
    model.inputStack = {"x"};
    model.abcCand = "x";
    // The query may rewrite `abcCode`; afterwards `codeLeft` and `inputShows` equal the new code.
    EXPECT_EQ(model.getABCWords(), c.words) << c.typed;
    EXPECT_EQ(model.abcCode, c.code) << c.typed;
    EXPECT_EQ(model.codeLeft, c.code) << c.typed;
    EXPECT_EQ(model.inputShows, c.code) << c.typed;
    EXPECT_EQ(model.inputStack.empty(), c.reset) << c.typed;
    EXPECT_EQ(model.abcCand.empty(), c.reset) << c.typed;
  }
}

TEST_F(ModelTest, TheQueryByKeyLayoutAnswersNothingAndChangesNothing) {
  IMEModel& model = TypeDigits("6442662");
  model.getT9Words();
  model.getT9SpWord("你");
  const Words words = model.getT9Words();
  // This makes sure a pick is in place, so the snapshots below cover a non-empty pick state.
  ASSERT_FALSE(model.t9SPSelected.empty());
  model.abcCode = "hao";
  model.abcThinkMode = true;
  // The lambdas copy the current values into new vectors, so a later call can be compared with an
  // earlier one.
  auto strings = [&] {
    std::vector<std::string> values;
    for (const std::string* field : StringFields(model)) values.push_back(*field);
    return values;
  };
  auto lists = [&] {
    std::vector<Words> values;
    for (const Words* list : ListFields(model)) values.push_back(*list);
    return values;
  };
  const auto stringsBefore = strings();
  const auto listsBefore = lists();
  const auto stateBefore = model.inputState;

  // Both a nine-key code with its selection and a letter code are tried, each with a null first
  // argument.
  EXPECT_TRUE(model.doIMEByKeyLayout(nullptr, model.t9Code, model.t9Select).empty());
  EXPECT_TRUE(model.doIMEByKeyLayout(nullptr, "hao", "").empty());
  EXPECT_EQ(strings(), stringsBefore);
  EXPECT_EQ(lists(), listsBefore);
  EXPECT_TRUE(model.abcThinkMode);
  EXPECT_EQ(model.inputState, stateBefore);
  // A query afterwards still returns the same words as before, which shows that no hidden state
  // changed.
  EXPECT_EQ(model.getT9Words(), words);
}

TEST_F(ModelTest, AssociationWordsFollowACommittedText) {
  IMEModel& model = Model();
  model.setInputMethod(Method::PY_9G);
  // `getThinks` offers follow-on words for text already committed; these come from the fixture's
  // dictionaries.
  EXPECT_EQ(model.getThinks("你好"), (Words{"吗", "啊"}));
  model.inputShows = "unchanged";
  // A text with no association yields an empty list and leaves `inputShows` untouched.
  EXPECT_TRUE(model.getThinks("马").empty());
  EXPECT_EQ(model.inputShows, "unchanged");
}

}  // namespace
