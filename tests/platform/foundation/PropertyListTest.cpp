// Property lists: values survive both file formats, a hand-written XML file
// reads as expected, and damaged input is refused without a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "tests/support/TestSupport.h"

namespace {

using tavrini::platform::EncodePropertyList;
using tavrini::platform::ParsePropertyList;
using tavrini::platform::PlistFormat;
using tavrini::platform::PlistValue;
using tavrini::platform::ReadPropertyList;
using tavrini::platform::WritePropertyList;

PlistValue Sample() {
  PlistValue::Dictionary dictionary;
  dictionary["negative"] = -1;
  dictionary["large"] = 1LL << 40;
  dictionary["flag"] = true;
  dictionary["ratio"] = 0.25;
  dictionary["text"] = "清空 ✓";
  dictionary["bytes"] = PlistValue::Data{0, 1, 0xFF};
  dictionary["when"] = PlistValue::Date{86400};
  dictionary["list"] = PlistValue::Array{"a", 2, PlistValue::Array{}, PlistValue::Dictionary{}};
  return dictionary;
}

TEST(PropertyListTest, ValuesSurviveBothFormatsAndFiles) {
  for (PlistFormat format : {PlistFormat::Xml, PlistFormat::Binary}) {
    const std::optional<std::string> bytes = EncodePropertyList(Sample(), format);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(ParsePropertyList(*bytes), Sample());
  }
  tavrini::test::TempDir dir;
  std::string error;
  ASSERT_TRUE(WritePropertyList(dir.path() / "a" / "b.plist", Sample(), PlistFormat::Binary, error)) << error;
  EXPECT_EQ(ReadPropertyList(dir.path() / "a" / "b.plist", error), Sample());
  EXPECT_FALSE(EncodePropertyList(PlistValue(), PlistFormat::Xml));
}

TEST(PropertyListTest, HandWrittenXmlGivesTypedAccess) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\"><array>\n"
      "  <dict><key>name</key><string>表情</string>\n"
      "        <key>items</key><array><string>😀</string><string>👍🏽</string></array>\n"
      "        <key>count</key><integer>-7</integer><key>on</key><true/></dict>\n"
      "</array></plist>\n";
  const std::optional<PlistValue> root = ParsePropertyList(xml);
  ASSERT_TRUE(root);
  ASSERT_TRUE(root->isArray());
  const PlistValue* category = root->at(0);
  ASSERT_NE(category, nullptr);
  EXPECT_EQ(category->find("name")->stringValue(), "表情");
  EXPECT_EQ(category->find("items")->arrayValue().size(), 2u);
  EXPECT_EQ(category->find("items")->at(1)->stringValue(), "👍🏽");
  EXPECT_EQ(category->find("count")->integerValue(), -7);
  EXPECT_TRUE(category->find("on")->boolValue());
  EXPECT_EQ(category->find("missing"), nullptr);
  EXPECT_EQ(root->at(1), nullptr);
  // Asking for the wrong type gives that type's empty value.
  EXPECT_TRUE(category->find("name")->arrayValue().empty());
  EXPECT_EQ(category->find("items")->stringValue(), "");
}

TEST(PropertyListTest, ConversionsBetweenScalarTypes) {
  const struct {
    PlistValue value;
    std::int64_t integer;
    bool flag;
  } cases[] = {
      {PlistValue(true), 1, true},
      {PlistValue(0), 0, false},
      {PlistValue(3.9), 3, true},
      {PlistValue("12abc"), 12, true},
      {PlistValue("YES"), 0, true},
      {PlistValue("no"), 0, false},
      {PlistValue(1e300), 0, true},
      {PlistValue(), 0, false},
      {PlistValue(PlistValue::Array{1}), 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.integerValue(), c.integer);
    EXPECT_EQ(c.value.boolValue(), c.flag);
  }
}

TEST(PropertyListTest, DamagedInputIsRefused) {
  const std::string binary = *EncodePropertyList(Sample(), PlistFormat::Binary);
  const std::string xml = *EncodePropertyList(Sample(), PlistFormat::Xml);
  const std::string cases[] = {
      "",
      "not a property list",
      xml.substr(0, xml.size() / 2),
      binary.substr(0, binary.size() / 2),
      "bplist00" + std::string(40, '\xFF'),
      "<plist><dict><key>a</key></dict></plist>",
      std::string(200, '<'),
  };
  for (const std::string& bytes : cases) {
    const std::optional<PlistValue> value = ParsePropertyList(bytes);
    // Either refused or some value; the point is that nothing crashes and no
    // damaged file reads as the original.
    if (value) {
      EXPECT_NE(*value, Sample());
    }
  }
  EXPECT_FALSE(ParsePropertyList(""));
  EXPECT_FALSE(ParsePropertyList("not a property list"));
  std::string error;
  EXPECT_FALSE(ReadPropertyList("/nonexistent/file.plist", error));
  EXPECT_FALSE(error.empty());
}

// A binary list of `objects` (each given whole, from its marker) with one-byte
// offsets counted from the start, four-byte references and `top` as the root.
std::string Binary(const std::vector<std::string>& objects, uint64_t top = 0) {
  std::string out = "bplist00";
  std::vector<uint32_t> offsets;
  for (const std::string& object : objects) {
    offsets.push_back(static_cast<uint32_t>(out.size()));
    out += object;
  }
  const uint64_t table = out.size();
  auto big = [&out](uint64_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  for (uint32_t offset : offsets) big(offset, 4);
  out += std::string(6, '\0');
  out += '\4';  // offset size
  out += '\4';  // reference size
  big(objects.size(), 8);
  big(top, 8);
  big(table, 8);
  return out;
}

// An array object holding references to `children`.
std::string ArrayOf(const std::vector<uint32_t>& children) {
  std::string object(1, static_cast<char>(0xA0 | children.size()));
  for (uint32_t child : children) {
    for (int i = 3; i >= 0; --i) object += static_cast<char>((child >> (8 * i)) & 0xFF);
  }
  return object;
}

std::string Ref(uint32_t object) {
  std::string ref;
  for (int i = 3; i >= 0; --i) ref += static_cast<char>((object >> (8 * i)) & 0xFF);
  return ref;
}

std::string NestedXml(size_t depth) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
  for (size_t i = 0; i < depth; ++i) xml += "<array>";
  for (size_t i = 0; i < depth; ++i) xml += "</array>";
  return xml + "</plist>";
}

// Lists that a parser building a tree recursively, with a copy for every
// reference, cannot take: they are refused before they reach it.
TEST(PropertyListTest, NestingAndSharingBeyondTheLimitsAreRefused) {
  EXPECT_TRUE(ParsePropertyList(NestedXml(65)));
  EXPECT_FALSE(ParsePropertyList(NestedXml(66)));
  EXPECT_FALSE(ParsePropertyList(NestedXml(300000)));  // overflowed the stack when freed
  EXPECT_TRUE(ParsePropertyList("<plist><array><array/><array  /></array></plist>"));

  std::vector<std::string> chain;
  for (uint32_t i = 0; i < 300000; ++i) chain.push_back(ArrayOf({i + 1}));
  chain.push_back(ArrayOf({}));
  EXPECT_FALSE(ParsePropertyList(Binary(chain)));  // overflowed the stack when read

  // Forty arrays, each holding the next twice: 2^40 nodes once expanded,
  // which took every byte of memory.
  std::vector<std::string> doubling;
  for (uint32_t i = 0; i < 40; ++i) doubling.push_back(ArrayOf({i + 1, i + 1}));
  doubling.push_back(ArrayOf({}));
  EXPECT_FALSE(ParsePropertyList(Binary(doubling)));
  // Fifteen levels of it, 2^15 nodes, still took seconds.
  doubling[15] = ArrayOf({});
  EXPECT_FALSE(ParsePropertyList(Binary(doubling)));
  // A few shared references are fine, and so is a reference back to a
  // sibling; a cycle is not.
  EXPECT_EQ(ParsePropertyList(Binary({ArrayOf({1, 1, 2}), ArrayOf({2}), ArrayOf({})})),
            PlistValue(PlistValue::Array{PlistValue::Array{PlistValue::Array{}},
                                         PlistValue::Array{PlistValue::Array{}}, PlistValue::Array{}}));
  EXPECT_FALSE(ParsePropertyList(Binary({ArrayOf({1}), ArrayOf({0})})));
}

// libplist asserts when it hands back a text with a NUL inside: a string
// reads up to its NUL, a dictionary with such a key is refused.
TEST(PropertyListTest, NulInsideTextsDoesNotStopTheProcess) {
  const std::string dictionary = "\xD1" + Ref(1) + Ref(2);
  const std::string key =
      "\x52"
      "ab";
  const std::string utf16WithNul("\x62\x4E\x2D\x00\x00", 5);  // "中" then U+0000
  EXPECT_EQ(ParsePropertyList(Binary({dictionary, key, utf16WithNul})),
            PlistValue(PlistValue::Dictionary{{"ab", "中"}}));
  const std::string keyWithNul("\x62\x00\x61\x00\x00", 5);  // "a" then U+0000
  EXPECT_FALSE(ParsePropertyList(Binary({dictionary, keyWithNul, utf16WithNul})));
  EXPECT_FALSE(ParsePropertyList(Binary({dictionary,
                                         std::string("\x53"
                                                     "a\0b",
                                                     4),
                                         key})));
  // A key that is no text (a number, an array, the dictionary itself, an
  // object past the end) refuses the list; libplist overflowed its stack.
  EXPECT_FALSE(ParsePropertyList(Binary({dictionary, std::string("\x10\x05", 2), key})));
  EXPECT_FALSE(ParsePropertyList(Binary({dictionary, ArrayOf({}), key})));
  EXPECT_FALSE(ParsePropertyList(Binary({"\xD1" + Ref(0) + Ref(1), key})));
  EXPECT_FALSE(ParsePropertyList(Binary({"\xD1" + Ref(7) + Ref(1), key})));
  // An empty text is still a key.
  EXPECT_EQ(ParsePropertyList(Binary({dictionary, "\x50", key})),
            PlistValue(PlistValue::Dictionary{{"", "ab"}}));
}

}  // namespace
