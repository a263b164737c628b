#include <gtest/gtest.h>
#include <iconv.h>

#include <cstring>
#include <memory>

#include "engine/base/ChineseConvert.h"

namespace {

struct Handle {
  explicit Handle(const char* to, const char* from) : cd(cconv_open(to, from)) {}
  ~Handle() {
    if (cd != CConvFailure()) cconv_close(cd);
  }
  cconv_t cd;
};

struct Result {
  std::ptrdiff_t written;
  std::string output;  // the bytes written
  size_t consumed;     // input bytes handled
  bool zeroAfter;      // a terminating zero follows the output
};

// Converts `input` with exactly `room` bytes of output, in a buffer of that
// size so that any write past it is caught.
Result ConvertWithRoom(cconv_t cd, const std::string& input, size_t room) {
  std::vector<char> buffer(room == 0 ? 1 : room, '#');
  const char* in = input.data();
  size_t inLeft = input.size();
  char* out = buffer.data();
  size_t outLeft = room;
  const std::ptrdiff_t written = cconv(cd, &in, &inLeft, &out, &outLeft);
  Result r{written, std::string(buffer.data(), out - buffer.data()), static_cast<size_t>(in - input.data()),
           false};
  r.zeroAfter = out < buffer.data() + buffer.size() && *out == '\0';
  EXPECT_EQ(inLeft, input.size() - r.consumed);
  EXPECT_EQ(outLeft, room - r.output.size());
  return r;
}

std::string S2T(const std::string& input) {
  Handle h("UTF8-TW", "UTF8-CN");
  return ConvertWithRoom(h.cd, input, input.size() * 4 + 8).output;
}

std::string T2S(const std::string& input) {
  Handle h("UTF8-CN", "UTF8-TW");
  return ConvertWithRoom(h.cd, input, input.size() * 4 + 8).output;
}

std::string_view Key(const ConvertRow& row) {
  return map_text_pool + row.key;
}
std::string_view Value(const ConvertRow& row) {
  return map_text_pool + row.value;
}

TEST(ChineseConvert, TablesAreSortedAndTheirIndexesValid) {
  const std::pair<const ConvertRow*, int32_t> tables[] = {{map_uni_s2t, map_uni_s2t_size},
                                                          {map_uni_t2s, map_uni_t2s_size}};
  for (auto [rows, size] : tables) {
    ASSERT_GT(size, 0);
    for (int32_t i = 0; i < size; ++i) {
      ASSERT_FALSE(Key(rows[i]).empty());
      if (i > 0) {
        ASSERT_LE(Key(rows[i - 1]), Key(rows[i])) << i;  // byte-wise, prefix first
      }
      const uint32_t condition = rows[i].condition;
      ASSERT_TRUE(condition == kNoCondition || condition < static_cast<uint32_t>(map_zh_cond_size)) << i;
      ASSERT_LE(Value(rows[i]).size(), Key(rows[i]).size() * map_uni_max_growth) << i;
    }
  }
  for (int32_t i = 0; i < map_zh_cond_size; ++i) {
    const ConvertCondition& c = map_zh_cond[i];
    for (uint32_t set : {c.notFollowedBy, c.notPrecededBy, c.followedBy, c.precededBy}) {
      EXPECT_TRUE(set == kNoCondition || set < static_cast<uint32_t>(zh_sets_cond_size));
    }
  }
}

TEST(ChineseConvert, TellingRowsArePresent) {
  auto rowsOf = [](const ConvertRow* rows, int32_t size, std::string_view key) {
    std::vector<const ConvertRow*> found;
    for (int32_t i = 0; i < size; ++i) {
      if (Key(rows[i]) == key) found.push_back(&rows[i]);
    }
    return found;
  };
  auto repeated = rowsOf(map_uni_s2t, map_uni_s2t_size, "一冲");
  ASSERT_EQ(repeated.size(), 2u);
  EXPECT_EQ(repeated[1], repeated[0] + 1);  // consecutive
  EXPECT_EQ(Value(*repeated[0]), "一衝");
  EXPECT_EQ(Value(*repeated[1]), "一沖");

  auto yu = rowsOf(map_uni_s2t, map_uni_s2t_size, "于");
  ASSERT_EQ(yu.size(), 1u);
  ASSERT_NE(yu[0]->condition, kNoCondition);
  EXPECT_STREQ(zh_sets_cond[map_zh_cond[yu[0]->condition].followedBy],
               "事,人,他,你,己,心,情,我,政,无,是,民,物,理,行,言");
  EXPECT_STREQ(zh_sets_cond[map_zh_cond[yu[0]->condition].precededBy],
               "似,决,力,当,情,本,汲,爱,理,端,表,足,通");
  EXPECT_EQ(rowsOf(map_uni_s2t, map_uni_s2t_size, "0坛").size(), 1u);
  EXPECT_EQ(rowsOf(map_uni_t2s, map_uni_t2s_size, "乾").size(), 1u);
}

TEST(ChineseConvert, SimplifiedToTraditional) {
  struct Case {
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"abc 123", "abc 123"},  // ASCII byte for byte
      {"中", "中"},            // no row: copied
      {"发", "發"},
      {"头发", "頭髮"},            // the phrase wins over its first character's row
      {"二叉堆", "二元堆積"},      // a value longer than its key
      {"二叉堆积", "二元堆積積"},  // longest match stops where no longer row exists
      {"0坛", "0壇"},              // a key starting with ASCII is never reached
      {"一并", "一併"},
      {"一并不", "一並不"},  // not-followed-by: only the first character is kept
      {"于", "于"},          // neither followed-by nor preceded-by
      {"于言", "於言"},      // followed-by
      {"于位", "于位"},
      {"爱于", "愛於"},  // preceded-by, within the same call
  };
  for (const Case& c : cases) EXPECT_EQ(S2T(c.input), c.expected) << c.input;

  const std::string repeated = S2T("一冲");
  EXPECT_TRUE(repeated == "一衝" || repeated == "一沖") << repeated;
  EXPECT_EQ(S2T("一冲一冲"), repeated + repeated);  // the same row every time
}

TEST(ChineseConvert, TraditionalToSimplified) {
  EXPECT_EQ(T2S("頭髮"), "头发");
  EXPECT_EQ(T2S("乾燥"), "干燥");
  EXPECT_EQ(T2S("乾位"), "乾位");      // not-followed-by
  EXPECT_EQ(T2S("乾屬陽"), "乾属阳");  // a two-character word of the set
}

TEST(ChineseConvert, TaiwanStandardFormsBothWays) {
  const struct {
    const char* simplified;
    const char* traditional;
  } words[] = {
      {"吃饭", "吃飯"}, {"面条", "麵條"}, {"里面", "裡面"}, {"众人", "眾人"},
      {"着急", "著急"}, {"吃", "吃"},     {"为了", "為了"}, {"著名", "著名"},  // a 著 that stays 著
      {"抬头", "抬頭"},  // 抬, which no Taiwan form reads back otherwise
  };
  for (const auto& w : words) {
    EXPECT_EQ(S2T(w.simplified), w.traditional) << w.simplified;
    EXPECT_EQ(T2S(w.traditional), w.simplified) << w.traditional;
  }
  // Older traditional forms still read back.
  EXPECT_EQ(T2S("喫飯"), "吃饭");
  EXPECT_EQ(T2S("裏面"), "里面");
  EXPECT_EQ(T2S("衆人"), "众人");
}

TEST(ChineseConvert, EmptyInvalidAndTruncatedInput) {
  Handle h("UTF8-TW", "UTF8-CN");
  Result empty = ConvertWithRoom(h.cd, "", 4);
  EXPECT_EQ(empty.written, 0);
  EXPECT_TRUE(empty.zeroAfter);

  // A truncated character ends the conversion; the input stops at its first byte.
  Result truncated = ConvertWithRoom(h.cd, "发\xE5\x8F", 16);
  EXPECT_EQ(truncated.output, "發");
  EXPECT_EQ(truncated.consumed, 3u);
  EXPECT_TRUE(truncated.zeroAfter);

  Result invalid = ConvertWithRoom(h.cd,
                                   "a\xFF"
                                   "b",
                                   16);
  EXPECT_EQ(invalid.output, "a");
  EXPECT_EQ(invalid.consumed, 1u);

  const char* in = "a";
  size_t inLeft = 1;
  char out[4];
  char* outPtr = out;
  size_t outLeft = sizeof out;
  EXPECT_EQ(cconv(h.cd, nullptr, &inLeft, &outPtr, &outLeft), -1);
  EXPECT_EQ(cconv(h.cd, &in, &inLeft, nullptr, &outLeft), -1);
  EXPECT_EQ(cconv(CConvFailure(), &in, &inLeft, &outPtr, &outLeft), -1);
}

TEST(ChineseConvert, OutputRoomIsNeverExceeded) {
  Handle h("UTF8-TW", "UTF8-CN");
  // "二叉堆发" becomes 12 + 3 bytes; each row is written whole or not at all,
  // with a byte kept for the terminating zero.
  struct Case {
    size_t room;
    const char* output;
    size_t consumed;
  };
  const Case cases[] = {
      {0, "", 0}, {1, "", 0}, {12, "", 0}, {13, "二元堆積", 9}, {15, "二元堆積", 9}, {16, "二元堆積發", 12},
  };
  for (const Case& c : cases) {
    Result r = ConvertWithRoom(h.cd, "二叉堆发", c.room);
    EXPECT_EQ(r.output, c.output) << c.room;
    EXPECT_EQ(r.written, static_cast<std::ptrdiff_t>(r.output.size())) << c.room;
    EXPECT_EQ(r.consumed, c.consumed) << c.room;
    EXPECT_EQ(r.zeroAfter, c.room > 0) << c.room;
  }
}

// The bytes of `utf8` in another encoding, through the C library.
std::string Encode(const char* to, const std::string& utf8) {
  iconv_t cd = iconv_open(to, "UTF-8");
  std::string out(utf8.size() * 4 + 8, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* o = out.data();
  size_t oLeft = out.size();
  EXPECT_NE(iconv(cd, &in, &inLeft, &o, &oLeft), static_cast<size_t>(-1));
  iconv_close(cd);
  out.resize(out.size() - oLeft);
  return out;
}

TEST(ChineseConvert, ChainedModesThroughIconv) {
  std::string simplified = "头发", traditional = "頭髮", backToSimplified = "头发";
  for (int i = 0; i < 50; ++i) {  // growing rows overflow an intermediate buffer sized by the input alone
    simplified += "二叉堆";
    traditional += "二元堆積";
    backToSimplified += "二元堆积";
  }
  const std::string big5 = Encode("BIG5", traditional);
  const std::string gb = Encode("GB18030", simplified);

  struct Case {
    const char* to;
    const char* from;
    std::string input, expected;
  };
  const Case cases[] = {
      {"BIG5", "UTF8-CN", simplified, big5},        // table, then iconv
      {"UTF8-CN", "BIG5", big5, backToSimplified},  // iconv, then table
      {"utf8-hant", "GB18030", gb, traditional},    // names without regard to case
      {"BIG5", "GB18030", gb, big5},                // iconv, table, iconv
      {"UTF8-TW", "UTF8-CN//IGNORE", simplified, traditional},
  };
  for (const Case& c : cases) {
    Handle h(c.to, c.from);
    ASSERT_NE(h.cd, CConvFailure()) << c.to << " " << c.from;
    const char* in = c.input.data();
    size_t inLeft = c.input.size();
    std::vector<char> out(c.input.size() * 4 + 16);
    char* o = out.data();
    size_t oLeft = out.size();
    const std::ptrdiff_t written = cconv(h.cd, &in, &inLeft, &o, &oLeft);
    ASSERT_GE(written, 0) << c.to << " " << c.from;
    const std::string result(out.data(), static_cast<size_t>(written));
    EXPECT_EQ(inLeft, 0u) << c.to << " " << c.from;
    EXPECT_EQ(result, c.expected) << c.to << " " << c.from;
  }
}

TEST(ChineseConvert, OpenFailsOnlyForUnknownPairs) {
  EXPECT_EQ(cconv_open("NO-SUCH-SET", "UTF8-CN"), CConvFailure());
  EXPECT_EQ(cconv_open("UTF8-TW", nullptr), CConvFailure());
  Handle direct("UTF-16LE", "UTF-8");  // served by iconv directly
  ASSERT_NE(direct.cd, CConvFailure());
  Result r = ConvertWithRoom(direct.cd, "a", 8);
  EXPECT_EQ(r.output, std::string("a\0", 2));
}

}  // namespace
