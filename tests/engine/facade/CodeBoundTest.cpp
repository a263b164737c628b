// Codes longer than the keyboard lets anyone type: the composer's cost grows
// with the square of a code's length, so the engine refuses them whoever calls.
#include <gtest/gtest.h>

#include "tests/engine/facade/EngineFixture.h"

namespace {

using facadetest::EngineTest;

std::string Repeat(const std::string& text, size_t times) {
  std::string result;
  for (size_t i = 0; i < times; ++i) result += text;
  return result;
}

TEST_F(EngineTest, CodesLongerThanTheKeyboardTakesAreRefused) {
  ASSERT_EQ(CDBTableQuery::kMaxCodeKeys, 41u);
  const std::string letters = Repeat("nihao", 8) + "n";  // 41 keys
  const std::string digits = Repeat("64426", 8) + "6";
  const struct {
    long method;
    std::string fixed;
    std::string code;
    bool shown;
  } cases[] = {
      {PY_26, "", letters, true},
      {PY_26, "", Repeat("ni'hao'", 8) + "n", true},  // apostrophes are no keys
      {PY_26, "", letters + "i", false},
      {PY_26, "", std::string(2000, 'a'), false},
      {PY_26, "", std::string(2000, '\''), false},
      {WB_26, "", std::string(42, 'w'), false},
      {PY_9G, "", digits, true},
      {PY_9G, "", digits + "4", false},
      {PY_9G, "ni'hao", digits.substr(5), true},
      {PY_9G, "ni'hao", digits.substr(4), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixed + "|" + c.code.substr(0, 50));
    CLexiconWrapper::setInputMethod(c.method);
    const std::vector<std::string> words = c.method == PY_9G ? CLexiconWrapper::querySelect(c.fixed, c.code)
                                                             : CLexiconWrapper::queryNormal(c.code);
    EXPECT_EQ(!words.empty(), c.shown);
    if (!c.shown) {
      // Nothing of an earlier query stays behind a refused one.
      EXPECT_EQ(CLexiconWrapper::getCandSplit(), "");
      EXPECT_TRUE(CLexiconWrapper::getFirst9GPyParse().empty());
    }
  }
  CLexiconWrapper::setInputMethod(PY_26);
  EXPECT_EQ(CLexiconWrapper::queryNormal("nihao").front(), "你好");
}

}  // namespace
