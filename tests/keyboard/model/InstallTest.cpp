// The dictionaries in the home across starts: damaged files mended from the
// bundle, and what the user's picks taught the dictionaries kept when a newer
// archive is installed.
#include <gtest/gtest.h>

#include "tests/keyboard/model/ModelFixture.h"
#include "tools/mkdict/PinyinDict.h"

namespace {

using namespace modeltest;

class InstallTest : public ModelTest {
 protected:
  // Starts a model and returns what it wrote on standard error.
  static std::string StartCapturingErrors() {
    testing::internal::CaptureStderr();
    Restart();
    return testing::internal::GetCapturedStderr();
  }
  // The first candidates of `digits` typed afresh on the nine-key pad.
  static Words NineKey(const std::string& digits) {
    Model().resetT9Abc();
    return TypeDigits(digits).getT9Words();
  }
};

TEST_F(InstallTest, ADamagedDictionaryFileIsToldAndInstalledAgain) {
  const std::vector<tavrini::test::FileDamage>& cases = tavrini::test::FileDamagesOfKind();

  for (const auto& c : cases) {
    for (const char* name : {"py.s.dat", "py.u.v1.idx"}) {
      Restart(false);
      fs::remove_all(Documents());
      Model();
      Restart(false);
      c.damage(DictFolder() / name);
      const std::string errors = StartCapturingErrors();
      EXPECT_NE(errors.find((DictFolder() / name).string()), std::string::npos) << c.what << ": " << errors;
      EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.what << ": " << errors;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DictFolder() / name))) << c.what << " " << name;
      EXPECT_EQ(TypeLetters("zhongguo").front(), "中国") << c.what << " " << name;
    }
  }
}

TEST_F(InstallTest, AStartOnIncompleteDictionariesInstallsThemAgainKeepingTheUserFolder) {
  Model();
  Restart(false);
  tavrini::test::WriteFile(Documents() / "assets" / "user" / "MB" / "notes", "mine");
  // What concurrent first starts left before: some dictionaries only.
  fs::remove(DictFolder() / "py.s.dat");
  fs::remove(DictFolder() / "py.u.v1.idx");
  const std::string errors = StartCapturingErrors();
  EXPECT_NE(errors.find("py.s.dat"), std::string::npos) << errors;
  EXPECT_EQ(TypeLetters("nihao").front(), "你好");
  EXPECT_EQ(tavrini::test::ReadFile(Documents() / "assets" / "user" / "MB" / "notes"), "mine");
}

// Small pinyin dictionaries of our own, where a few picks change the order,
// packed with the files of the fixture's other dictionaries.
void PackPinyin(const fs::path& source, const fs::path& folder, const fs::path& archive,
                const std::vector<CharReading>& readings, const std::vector<PhraseEntry>& phrases) {
  fs::create_directories(folder);
  for (const fs::directory_entry& file : fs::directory_iterator(source)) {
    fs::copy_file(file.path(), folder / file.path().filename(), fs::copy_options::overwrite_existing);
  }
  const PinyinDictFiles pinyin = BuildPinyinDicts(readings, phrases);
  tavrini::test::WriteFile(folder / "py.s.dat", pinyin.charTable);
  tavrini::test::WriteFile(folder / "py.s.idx", pinyin.singleTree);
  tavrini::test::WriteFile(folder / "py.u.v1.idx", pinyin.phraseTree);
  fs::remove(archive);
  PackAssets(folder, archive);
}

TEST_F(InstallTest, ANewerArchiveKeepsWhatPicksTaughtTheDictionaries) {
  PackPinyin(dir_.path() / "source", dir_.path() / "v1", Bundle() / "assets.zip",
             {{"好", "hao", 1000},
              {"号", "hao", 997},
              {"中", "zhong", 1000},
              {"种", "zhong", 900},
              {"国", "guo", 1000},
              {"过", "guo", 900},
              {"人", "ren", 1000}},
             {{"中国", "zhong guo", 1000}, {"种过", "zhong guo", 997}});
  // Picks on the nine-key pad, which puts no recent word first: what moves up
  // moves through the counts in the dictionary files.
  for (int pick = 0; pick < 6; ++pick) {
    NineKey("426");
    ASSERT_TRUE(Model().getT9SpWord("号").committed);
    NineKey("94664486");
    ASSERT_TRUE(Model().getT9SpWord("种过").committed);
  }
  ASSERT_EQ(NineKey("426").front(), "号");
  ASSERT_EQ(NineKey("94664486").front(), "种过");
  Restart(false);

  // A newer archive: other characters and phrases beside the learned ones, so
  // that the learned entries move to other places in the files.
  PackPinyin(dir_.path() / "source", dir_.path() / "v2", Bundle() / "assets.zip",
             {{"好", "hao", 1000},
              {"豪", "hao", 999},
              {"号", "hao", 997},
              {"中", "zhong", 1000},
              {"重", "zhong", 950},
              {"种", "zhong", 900},
              {"国", "guo", 1000},
              {"过", "guo", 900},
              {"人", "ren", 1000}},
             {{"中国", "zhong guo", 1000},
              {"重过", "zhong guo", 998},
              {"种过", "zhong guo", 997},
              {"好人", "hao ren", 900}});
  EXPECT_EQ(NineKey("426").front(), "号");
  EXPECT_EQ(NineKey("94664486").front(), "种过");
  // The newer archive is the one in use.
  EXPECT_TRUE(Contains(NineKey("426"), "豪"));
  EXPECT_TRUE(Contains(TypeLetters("haoren"), "好人"));
}

}  // namespace
