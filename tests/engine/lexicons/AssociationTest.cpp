// The association dictionary reader over hand-assembled "lx.dat" files.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/lexicons/LianXiangDataManager.h"
#include "tests/engine/lexicons/DictBytes.h"
#include "tests/support/TestSupport.h"

using namespace dictbytes;
using tavrini::test::TempDir;
using tavrini::test::WriteFile;

namespace {

LXBytes Key(const std::u16string& text) {
  LXBytes key;
  for (char16_t unit : text) {
    key.push_back(static_cast<unsigned char>(unit & 0xff));
    key.push_back(static_cast<unsigned char>(unit >> 8));
  }
  return key;
}

std::u16string Text(const LXBytes& bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
  return text;
}

Phrase P(char16_t c, int weight, std::vector<Phrase> children = {}) {
  return Phrase{c, weight >= 0, static_cast<uint16_t>(weight < 0 ? 0 : weight), std::move(children)};
}

// 中: 中国(50) { 中国人(80), 中国话(50) }, 中间(50), 中心(10) { 中心点(-) { 中心点儿(90) } }
// 大: no children. 天: 天下(5)
std::vector<Phrase> Fixture() {
  return {P(u'中', -1,
            {P(u'国', 50, {P(u'人', 80), P(u'话', 50)}), P(u'间', 50),
             P(u'心', 10, {P(u'点', -1, {P(u'儿', 90)})})}),
          P(u'大', -1), P(u'天', -1, {P(u'下', 5)})};
}

std::vector<std::u16string> Query(CLianXiangDataManager& lx, const std::u16string& key,
                                  int* result = nullptr) {
  std::vector<LXBytes> out;
  const LXBytes bytes = Key(key);
  const int r = lx.QueryLX(&bytes, out);
  if (result) *result = r;
  std::vector<std::u16string> texts;
  for (const LXBytes& text : out) texts.push_back(Text(text));
  return texts;
}

class AssociationTest : public ::testing::Test {
 protected:
  void Load(const std::string& bytes) {
    WriteFile(dir_.file("lx.dat"), bytes);
    ASSERT_EQ(lx_.Init((dir_.path().string() + "/").c_str()), 1);
  }
  TempDir dir_;
  CLianXiangDataManager lx_;
};

TEST_F(AssociationTest, LiteralBytesFixture) {
  // First character 中 (U+4E2D) with one child 国 (U+56FD) of weight 7.
  std::string bytes = Header();
  bytes += std::string(
      "\0\0\0\0"
      "\x01\0\0\0"
      "\x2d"
      "\x1d\0\0\0",
      13);  // reserved, N1, {low 0x2d, table 29}
  bytes += std::string(
      "\x01\0\0\0"
      "\x4e"
      "\x26\0\0\0",
      9);  // table at 29: {high 0x4e, node 38}
  bytes += std::string(
      "\x2d\x4e"
      "\x01"
      "\0\0"
      "\x01",
      6);  // node 中 at 38, children, skip 1
  bytes += std::string(
      "\xfd\x56"
      "\x04"
      "\x07\0"
      "\0\0",
      7);  // node 国, weight 7
  Load(bytes);
  EXPECT_EQ(Query(lx_, u"中"), (std::vector<std::u16string>{u"中国"}));
}

TEST_F(AssociationTest, ContinuationsHeaviestFirstWithoutTheKeyItself) {
  Load(Association(Fixture()).bytes);
  int result = 0;
  const auto all = Query(lx_, u"中", &result);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[0], u"中心点儿");
  EXPECT_EQ(all[1], u"中国人");
  // The three of weight 50 come together, before the lighter one.
  EXPECT_EQ(std::set<std::u16string>(all.begin() + 2, all.begin() + 5),
            (std::set<std::u16string>{u"中国", u"中国话", u"中间"}));
  EXPECT_EQ(all[5], u"中心");

  // A two-character key: the key's own node (weighted) is not offered, nor its siblings.
  EXPECT_EQ(Query(lx_, u"中国"), (std::vector<std::u16string>{u"中国人", u"中国话"}));
  EXPECT_EQ(Query(lx_, u"中国"), (std::vector<std::u16string>{u"中国人", u"中国话"}));  // from the cache
  EXPECT_EQ(Query(lx_, u"中心点"), (std::vector<std::u16string>{u"中心点儿"}));
}

TEST_F(AssociationTest, KeysThatFindNothing) {
  Load(Association(Fixture()).bytes);
  struct Case {
    std::u16string key;
    int result;
  } cases[] = {
      {u"大", 1},    // a first character without children: found, nothing to offer
      {u"中间", 0},  // the last character's node has no children
      {u"中国人", 0},
      {u"东", 0},  // not in the dictionary
      {u"中华", 0},
      {u"中国人民共和国万岁啊", 0},
      {u"中中中中中中中中中中中", 0},  // 11 characters
      {u"", 0},
  };
  for (const Case& c : cases) {
    int result = -1;
    EXPECT_TRUE(Query(lx_, c.key, &result).empty());
    EXPECT_EQ(result, c.result);
  }
  std::vector<LXBytes> out;
  EXPECT_EQ(lx_.QueryLX(nullptr, out), 0);

  CLianXiangDataManager unloaded;
  EXPECT_EQ(unloaded.Init((dir_.path().string() + "/missing/").c_str()), 0);
  int result = -1;
  EXPECT_TRUE(Query(unloaded, u"中", &result).empty());
  EXPECT_EQ(result, 0);
}

TEST_F(AssociationTest, DamagedFilesNeverCrashOrHang) {
  const std::string whole = Association(Fixture()).bytes;
  for (size_t length = 0; length < whole.size(); ++length) {
    TempDir dir;
    WriteFile(dir.file("lx.dat"), whole.substr(0, length));
    CLianXiangDataManager lx;
    lx.Init((dir.path().string() + "/").c_str());
    Query(lx, u"中");
    Query(lx, u"中心点");
  }
  // A sibling chain that points back at itself.
  std::string looped = Association({P(u'中', -1, {P(u'国', 5), P(u'间', 5)})}).bytes;
  const size_t firstChild = looped.size() - 2 * 7 - 4;  // 国 (7 bytes + sibling offset), then 间 (7 bytes)
  std::string self;
  U32(self, static_cast<uint32_t>(firstChild));
  looped.replace(firstChild + 7, 4, self);
  Load(looped);
  EXPECT_LE(Query(lx_, u"中").size(), looped.size());

  std::mt19937 random(11);
  for (int trial = 0; trial < 300; ++trial) {
    std::string bytes = Header();
    for (int i = 0; i < 96; ++i) bytes.push_back(static_cast<char>(random()));
    // One first character whose tables are sound, so the walk reaches the random nodes.
    const std::string head = std::string("\x01\0\0\0", 4) + bytes[24] +
                             std::string("\x1d\0\0\0\x01\0\0\0", 8) + bytes[33] +
                             std::string("\x26\0\0\0", 4);
    bytes.replace(20, head.size(), head);
    TempDir dir;
    WriteFile(dir.file("lx.dat"), bytes);
    CLianXiangDataManager lx;
    ASSERT_EQ(lx.Init((dir.path().string() + "/").c_str()), 1);
    const auto first = static_cast<char16_t>(static_cast<unsigned char>(bytes[24]) |
                                             static_cast<unsigned char>(bytes[33]) << 8);
    Query(lx, std::u16string(1, first));
    Query(lx, std::u16string{first, static_cast<char16_t>(random())});
  }
}

}  // namespace
