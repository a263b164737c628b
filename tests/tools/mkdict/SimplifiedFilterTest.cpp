// What the simplified pinyin dictionaries let in: traditional forms, variants
// outside GB2312 and readings no common dictionary gives, on small sources,
// and the everyday lists of the full build.
#include <bzlib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/facade/LexiconWrapper.h"
#include "tests/support/TestSupport.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/PhraseSource.h"
#include "tools/mkdict/PinyinDict.h"
#include "tools/mkdict/SimplifiedFilter.h"

int RunPinyin(const Args& args);

using tavrini::test::FullDictDir;
using tavrini::test::ReadFile;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

namespace {

// A few rows of each source, in their own formats.
const char kPhraseTable[] =
    "# phrases\n"
    "我們\two men\t900\n"
    "妳好\tni hao\t800\n"  // 妳 is outside GB2312
    "你好\tni hao\t1000\n"
    "泥濘\tni neng\t40\n"  // a reading no common dictionary gives
    "泥濘\tni ning\t400\n"
    "乾隆\tqian long\t300\n";  // 乾 stays in this phrase, though t2s makes 干 of it alone
const char kCharList[] =
    "---\nname: chars\n...\n"
    "们\tmen\t65806\n"
    "們\tmen\t223\n"  // traditional
    "门\tmen\t3000\n"
    "満\tmen\t34\n"  // a variant outside GB2312, seldom written
    "德\tde\t7178\n"
    "徳\tde\t41\n"  // a variant outside GB2312 of a right reading, seldom written
    "能\tneng\t16000\n"
    "螚\tneng\t15\n"     // only the historical dictionary reads it neng
    "囧\tjiong\t2904\n"  // outside GB2312 but written: stays, below the common ones
    "窘\tjiong\t10\n"
    "嗯\ten\t31982\n"  // the dictionaries say n / ng, which the engine spells en
    "〇\tling\t248\n"  // no common dictionary knows it: its reading stays
    "零\tling\t5000\n"
    // Eight common characters of one reading: a seldom one outside GB2312
    // stays typeable behind them.
    "这\tzhe\t9000\n"
    "者\tzhe\t8000\n"
    "着\tzhe\t7000\n"
    "折\tzhe\t6000\n"
    "哲\tzhe\t5000\n"
    "浙\tzhe\t4000\n"
    "遮\tzhe\t3000\n"
    "蔗\tzhe\t2000\n"
    "喆\tzhe\t50\n";
const char kUnihan[] =
    "# Unihan readings\n"
    "U+4EEC\tkMandarin\tmen\n"
    "U+4EEC\tkXHC1983\t0883.010:men\n"
    "U+5011\tkMandarin\tmén\n"
    "U+95E8\tkMandarin\tmén\n"
    "U+6E80\tkMandarin\tmǎn\n"
    "U+80FD\tkMandarin\tnéng\n"
    "U+5FB7\tkMandarin\tdé\n"
    "U+5FB3\tkMandarin\tdé\n"
    "U+879A\tkHanyuPinyin\t42882.060:nài,nái,něng\n"
    "U+879A\tkMandarin\tnài\n"
    "U+6CE5\tkMandarin\tní\n"
    "U+6CDE\tkTGHZ2013\t269.030:nìng\n"
    "U+6FD8\tkMandarin\tnìng\n"
    "U+4F60\tkMandarin\tnǐ\n"
    "U+597D\tkHanyuPinlu\thǎo(6060) hào(200)\n"
    "U+4E7E\tkXHC1983\t0427.010:gān 0751.020:qián\n"
    "U+9686\tkMandarin\tlóng\n"
    "U+56E7\tkMandarin\tjiǒng\n"
    "U+7A98\tkMandarin\tjiǒng\n"
    "U+55EF\tkXHC1983\t0941.030:ńg 0942.010:ňg\n"
    "U+96F6\tkMandarin\tlíng\n"
    "U+8FD9\tkMandarin\tzhè\n"
    "U+8005\tkMandarin\tzhě\n"
    "U+7740\tkMandarin\tzhe\n"
    "U+6298\tkMandarin\tzhé\n"
    "U+54F2\tkMandarin\tzhé\n"
    "U+6D59\tkMandarin\tzhè\n"
    "U+906E\tkMandarin\tzhē\n"
    "U+8517\tkMandarin\tzhè\n"
    "U+5586\tkMandarin\tzhé\n";

std::string Bzip2(const std::string& text) {
  std::string out(text.size() + 1024, '\0');
  auto size = static_cast<unsigned>(out.size());
  EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &size, const_cast<char*>(text.data()),
                                     static_cast<unsigned>(text.size()), 9, 0, 0),
            BZ_OK);
  out.resize(size);
  return out;
}

// The characters of one line of py.s.dat, "" when the syllable has none.
std::string Line(const std::string& table, const std::string& syllable) {
  const std::string start = syllable + "\t";
  for (size_t at = 0; at < table.size();) {
    const size_t end = table.find("\r\n", at);
    if (end == std::string::npos) break;
    if (table.compare(at, start.size(), start) == 0)
      return table.substr(at + start.size(), end - at - start.size());
    at = end + 2;
  }
  return "";
}

class SimplifiedSources : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_.file("phrases.txt"), kPhraseTable);
    WriteFile(dir_.file("chars.yaml"), kCharList);
    WriteFile(dir_.file("unihan.txt"), kUnihan);
    WriteFile(dir_.file("unihan.txt.bz2"), Bzip2(kUnihan));
    std::filesystem::create_directory(dir_.path() / "out");
  }
  Args PinyinArgs(const std::string& readings) const {
    return {dir_.file("phrases.txt"), dir_.file("chars.yaml"), dir_.file("out"), readings};
  }
  TempDir dir_;
};

TEST(MkdictToneless, SyllablesOfTheDictionaries) {
  const std::pair<const char*, const char*> cases[] = {
      {"nìng", "ning"}, {"lüè", "lve"}, {"nǚ", "nv"}, {"ńg", "ng"},      {"ê̄", "e"},
      {"xíng", "xing"}, {"ḿ", "m"},     {"a1", ""},   {"hǎo(6060)", ""},
  };
  for (const auto& [marked, plain] : cases) EXPECT_EQ(TonelessSyllable(marked), plain) << marked;
}

TEST_F(SimplifiedSources, ReadingsOfTheCommonDictionaries) {
  for (const char* file : {"unihan.txt", "unihan.txt.bz2"}) {
    SimplifiedFilter filter;
    std::string error;
    ASSERT_TRUE(filter.LoadReadings(dir_.file(file), error)) << error;
    const struct {
      const char* character;
      const char* syllable;
      bool known;
    } cases[] = {
        {"泞", "ning", true}, {"泞", "neng", false}, {"螚", "nai", true}, {"螚", "neng", false},
        {"乾", "gan", true},  {"乾", "qian", true},  {"好", "hao", true}, {"嗯", "en", true},
        {"〇", "ling", true}, {"们", "man", false},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(filter.ReadingKnown(c.character, c.syllable), c.known)
          << file << " " << c.character << c.syllable;
    }
  }
}

TEST_F(SimplifiedSources, BadReadingFilesFailAndKeepTheOldOutput) {
  ASSERT_EQ(RunPinyin(PinyinArgs(dir_.file("unihan.txt"))), 0);
  const std::string before = ReadFile(dir_.path() / "out" / "py.s.dat");
  const std::string packed = Bzip2(kUnihan);
  WriteFile(dir_.file("cut.bz2"), packed.substr(0, packed.size() / 2));
  WriteFile(dir_.file("empty.txt"), "# nothing\nU+4EEC\tkDefinition\twe\n");
  for (const char* file : {"missing.txt", "cut.bz2", "empty.txt"}) {
    SimplifiedFilter filter;
    std::string error;
    EXPECT_FALSE(filter.LoadReadings(dir_.file(file), error)) << file;
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(RunPinyin(PinyinArgs(dir_.file(file))), 0) << file;
  }
  EXPECT_EQ(ReadFile(dir_.path() / "out" / "py.s.dat"), before);
}

TEST_F(SimplifiedSources, TraditionalVariantAndMisreadEntriesLeaveTheLists) {
  ASSERT_EQ(RunPinyin(PinyinArgs(dir_.file("unihan.txt.bz2"))), 0);
  const std::string table = ReadFile(dir_.path() / "out" / "py.s.dat");
  const std::pair<const char*, const char*> lines[] = {
      {"men", "们门"},    // 們 (traditional) and 満 (read man) gone
      {"neng", "能"},     // 螚 and the 泞 of "ni neng" gone
      {"de", "德"},       // 徳 gone
      {"ning", "泞"},     // from the phrase read right
      {"ni", "你泥"},     // 妳好 gone with its 妳
      {"qian", "乾"},     // simplified text writes it in 乾隆
      {"jiong", "窘囧"},  // outside GB2312: after the common character, whatever its count
      {"en", "嗯"},
      {"ling", "零〇"},
      {"zhe", "这者着折哲浙遮蔗喆"},  // 喆 kept, behind eight common characters
  };
  for (const auto& [syllable, characters] : lines) EXPECT_EQ(Line(table, syllable), characters) << syllable;

  // Without the readings, only the reading rule is off.
  ASSERT_EQ(RunPinyin({dir_.file("phrases.txt"), dir_.file("chars.yaml"), dir_.file("out")}), 0);
  const std::string unread = ReadFile(dir_.path() / "out" / "py.s.dat");
  EXPECT_EQ(Line(unread, "men"), "们门");
  EXPECT_EQ(Line(unread, "neng"), "能泞");
}

TEST(MkdictRanking, UncommonCharactersCountBelowTheLeastCommon) {
  // 囧 and 冂, outside GB2312, move below 窘 (counted 10) in proportion.
  const auto isCommon = [](const std::string& character) { return character != "囧" && character != "冂"; };
  const std::vector<CharReading> counted = {{"窘", "jiong", 10}, {"囧", "jiong", 2904}, {"冂", "jiong", 500}};
  const PinyinDictFiles ranked = BuildPinyinDicts(counted, {}, isCommon);
  const PinyinDictFiles expected =
      BuildPinyinDicts({{"窘", "jiong", 10}, {"囧", "jiong", 9}, {"冂", "jiong", 1}}, {});
  EXPECT_EQ(Line(ranked.charTable, "jiong"), "窘囧冂");
  EXPECT_EQ(ranked.charTable, expected.charTable);
  EXPECT_EQ(ranked.singleTree, expected.singleTree);

  // 迥, known from a phrase only, is raised from 0 to stay above them; they
  // keep their order where their counts meet.
  const PinyinDictFiles withPhrase = BuildPinyinDicts(counted, {{"迥然", "jiong ran", 5}}, isCommon);
  EXPECT_EQ(Line(withPhrase.charTable, "jiong"), "窘迥囧冂");
}

// The characters simplified text does not use: outside GB2312, or changed by t2s.
std::vector<std::string> Uncommon(const std::vector<std::string>& words) {
  std::vector<CharReading> characters;
  std::vector<std::string> split;
  for (const std::string& word : words) {
    if (!SplitCharacters(word, split)) continue;
    for (const std::string& character : split) characters.push_back({character, "", 0});
  }
  SimplifiedFilter filter;
  std::string error;
  EXPECT_TRUE(filter.Classify({}, characters, error)) << error;
  std::vector<std::string> uncommon;
  for (const CharReading& character : characters) {
    if (!filter.IsCommon(character.character)) uncommon.push_back(character.character);
  }
  return uncommon;
}

TEST(MkdictFullBuild, EverydayListsShowSimplifiedCharactersFirst) {
  const std::filesystem::path dir = FullDictDir();
  if (dir.empty() || !std::filesystem::exists(dir / "py.s.dat"))
    GTEST_SKIP() << "full dictionaries not built";
  TempDir user;
  std::filesystem::create_directories(user.path() / "MB");
  CLexiconWrapper::initDBSystem(dir.string() + "/", user.path().string() + "/");
  CLexiconWrapper::setCharacterSet(1);
  CLexiconWrapper::setInputMethod(1);
  const std::pair<const char*, size_t> lists[] = {
      {"ni", 8},  {"wo", 8},  {"ta", 8},  {"shi", 8},  {"de", 8},   {"zai", 8},   {"you", 8}, {"men", 8},
      {"guo", 8}, {"li", 8},  {"hui", 8}, {"ge", 8},   {"ren", 8},  {"shang", 8}, {"xia", 8}, {"lai", 8},
      {"qu", 8},  {"dui", 8}, {"ke", 8},  {"neng", 8}, {"xian", 8}, {"nihao", 3},
  };
  for (const auto& [code, first] : lists) {
    std::vector<std::string> words = CLexiconWrapper::queryNormal(code);
    ASSERT_FALSE(words.empty()) << code;
    words.resize(std::min(words.size(), first));
    EXPECT_EQ(Uncommon(words), std::vector<std::string>{}) << code;
  }
  EXPECT_EQ(CLexiconWrapper::queryNormal("nihao").front(), "你好");
  CLexiconWrapper::release();
}

}  // namespace
