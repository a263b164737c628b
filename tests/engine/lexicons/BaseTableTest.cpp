// Mapping of dictionary files and the header check.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/BaseTable.h"
#include "tests/engine/lexicons/DictBytes.h"
#include "tests/support/TestSupport.h"

using tavrini::test::TempDir;
using tavrini::test::WriteFile;

namespace {

// Makes the protected mapping helpers callable from the tests.
class Reader : public CBaseTable {
 public:
  using CBaseTable::CheckOrRepairAndRemap;
  using CBaseTable::MapFile;
};

TEST(BaseTable, MappingErrors) {
  TempDir dir;
  Reader reader;
  int32_t error = 0, length = -1;
  EXPECT_EQ(reader.CreateFileMap(dir.file("absent").c_str(), &error, &length), nullptr);
  EXPECT_EQ(error, CBaseTable::kErrorMissing);

  WriteFile(dir.file("empty"), "");
  error = 0;
  EXPECT_EQ(reader.CreateFileMap(dir.file("empty").c_str(), &error, &length), nullptr);
  // An empty file cannot be mapped, and the length out-parameter is left as it was.
  EXPECT_EQ(error, CBaseTable::kErrorMapping);
  EXPECT_EQ(length, -1);

  if (geteuid() != 0) {  // the superuser may write any file
    WriteFile(dir.file("readonly"), dictbytes::Header() + "x");
    chmod(dir.file("readonly").c_str(), 0444);
    error = 0;
    EXPECT_EQ(reader.CreateFileMap(dir.file("readonly").c_str(), &error, &length), nullptr);
    // A file without write permission is reported as missing, not as a mapping failure.
    EXPECT_EQ(error, CBaseTable::kErrorMissing);
  }

  unsigned char* none = nullptr;
  // Closing a null address with a nonzero length still succeeds.
  EXPECT_TRUE(reader.CloseFile(none, 10));
}

TEST(BaseTable, WritesThroughTheMappingReachTheFile) {
  TempDir dir;
  WriteFile(dir.file("f"), dictbytes::Header() + "abcd");
  Reader reader;
  int32_t error = 0, length = 0;
  unsigned char* address = reader.CreateFileMap(dir.file("f").c_str(), &error, &length);
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(error, 0);
  // The 20 bytes are the 16-byte header from Header() plus "abcd", so offset 16 is the first body
  // byte.
  EXPECT_EQ(length, 20);
  address[16] = 'X';
  EXPECT_TRUE(reader.CloseFile(address, length));
  EXPECT_EQ(tavrini::test::ReadFile(dir.file("f")).substr(16), "Xbcd");
}

TEST(BaseTable, HeaderMismatchIsMappedAgainAndUsed) {
  std::string noTerminator = dictbytes::Header();
  noTerminator[6] = 'X';
  struct Case {
    std::string header;
    bool matches;
  } cases[] = {
      {dictbytes::Header(), true},
      {dictbytes::Header(20001), false},
      {noTerminator, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.file("x.dat"), c.header + "body");
    Reader reader;
    CMappedFile file;
    ASSERT_TRUE(reader.MapFile(dir.file("x.dat"), file));
    EXPECT_EQ(CBaseTable::IsHeaderMatching(file.View(), kDictVersion), c.matches);
    // Whether or not the header matches, the file is mapped again and its body after the header
    // can be read.
    ASSERT_TRUE(reader.CheckOrRepairAndRemap(dir.path().string() + "/", "x.dat", kDictVersion, file));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.Body().data()), file.Body().size()), "body");
  }
  // Too short to hold a header: nothing to read.
  TempDir dir;
  WriteFile(dir.file("short"), "__TR__");
  Reader reader;
  CMappedFile file;
  ASSERT_TRUE(reader.MapFile(dir.file("short"), file));
  EXPECT_FALSE(reader.CheckOrRepairAndRemap(dir.path().string() + "/", "short", kDictVersion, file));
}

TEST(BaseTable, ViewRefusesReadsOutsideItsWindow) {
  const unsigned char bytes[6] = {1, 2, 3, 4, 5, 6};
  const CMappedView view(bytes, sizeof bytes);
  uint32_t value = 0;
  EXPECT_TRUE(view.ReadU32(2, value));
  // This is a little-endian read of the bytes at offsets 2 to 5. Offset 2 is the last offset whose
  // four bytes fit in six.
  EXPECT_EQ(value, 0x06050403u);
  EXPECT_FALSE(view.ReadU32(3, value));
  // An offset near SIZE_MAX, whose end would wrap around, is refused rather than wrapping back
  // into range.
  EXPECT_FALSE(view.ReadU32(SIZE_MAX - 1, value));
  // A window starting at 5 with length 2 would pass the end, so Sub gives an empty view.
  EXPECT_TRUE(view.Sub(5, 2).empty());
  EXPECT_TRUE(view.Contains(bytes + 2, 4));
  // Contains holds only when the whole range lies inside: 2 + 4 ends at 6, while 3 + 4 ends at 7.
  EXPECT_FALSE(view.Contains(bytes + 3, 4));
}

}  // namespace
