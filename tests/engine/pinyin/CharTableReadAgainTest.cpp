// The character table read again, as a running engine does once another
// process installed a newer set: what was read before goes, so that an
// engine that sees many installations holds one table, not one per read.
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own allocator, which malloc's figures do not see.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "LexiconFixture.h"

namespace {

namespace fs = std::filesystem;

// Bytes the process holds on its heap now.
size_t HeapInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A character as UTF-8, for code points of three bytes.
std::string Utf8(char32_t c) {
  return {static_cast<char>(0xe0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3f)),
          static_cast<char>(0x80 | (c & 0x3f))};
}

TEST(CharTableReadAgain, LetsTheTableReadBeforeGo) {
  SolSingleton<CPinYinManager>::Singleton()->Init();
  // Lines enough that one table's lists stand out on the heap: 20,000
  // characters of a few syllables.
  const char* const syllables[] = {"ni", "hao", "zhong", "guo"};
  std::string text;
  char32_t next = 0x4e00;
  for (int line = 0; line < 200; ++line) {
    text += std::string(syllables[line % 4]) + "\t";
    for (int k = 0; k < 100; ++k) text += Utf8(next++);
    text += "\r\n";
  }
  tavrini::test::TempDir dir;
  const fs::path path = dir.path() / "py.s.dat";
  tavrini::test::WriteFile(path, text);

  {
    CSingleWordManager table;
    const size_t empty = HeapInUse();
    ASSERT_EQ(table.Init(path.c_str()), 1);
    const size_t once = HeapInUse();
    ASSERT_EQ(table.GetIndexByWord(Utf8(0x4e00)).size(), 2u);
    ASSERT_GT(once, empty);
    const size_t oneTable = once - empty;
    for (int read = 0; read < 5; ++read) ASSERT_EQ(table.Init(path.c_str()), 1);
    const size_t after = HeapInUse();
    EXPECT_LT(after, once + oneTable / 2)
        << "one table takes " << oneTable << " bytes, " << after - empty << " are held after six reads";
    EXPECT_EQ(table.GetIndexByWord(Utf8(next - 1)).size(), 2u);
  }
  SolSingleton<CPinYinManager>::Release();
}

}  // namespace
