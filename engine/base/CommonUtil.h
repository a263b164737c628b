// Text and file helpers shared by the whole engine: quoting for SQL text,
// byte-class tests on codes and words, file tests, UTF-8 <-> UCS-2LE through
// cached iconv handles, cutting UTF-8 into characters, and simplified to
// traditional conversion of candidate words (and back, for lookups of shown
// words).
#pragma once

#include <iconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/ChineseConvert.h"

class CommonUtil {
 public:
  CommonUtil() = delete;

  // Doubles every "'" in place; true when there was at least one.
  static bool QuotesOneToTwo(std::string& text);
  // Removes every "'" in place.
  static void DeleteQuotes(std::string& text);

  // Byte tests; bytes of 0x80 and above are never letters or digits.
  static bool IsContainAToZ(const std::string& text);   // some byte is 'a'..'z'
  static bool IsContainDigit(const std::string& text);  // some byte is '0'..'9'
  static bool IsAllLower(const std::string& text);      // every byte is 'a'..'z' (true when empty)

  // True when the file exists and may be both read and written.
  static bool IsPathFileExists(const char* path);
  // Size of the file in bytes (low 32 bits); 0 when it cannot be examined.
  static int32_t GetFileSize(const char* path);

  // Converts `inputLength` bytes between "UTF-8" and "UCS-2LE" (either way) into
  // `output`, writing at most `outputSize` bytes and no terminating zero. Equal
  // names copy min(outputSize, inputLength) bytes. Returns -1 when the pair is
  // not served or its converter cannot be opened; 0 otherwise, also after a
  // conversion error (the output then keeps what was converted before it).
  static int32_t CodeConvert(const std::string& from, const std::string& to, char* output, int32_t outputSize,
                             const char* input, int32_t inputLength);
  // Address of the cached handle for "UTF-8" -> "UCS-2LE" or "UCS-2LE" -> "UTF-8"
  // (names compared exactly), opened on first use; null for any other pair.
  static iconv_t* GetIconv(const std::string& from, const std::string& to);

  // Whole-string forms of the two cached directions, for callers that want no
  // fixed buffer. Each returns false (with what was converted so far in `out`)
  // when the converter cannot be opened or the input is invalid or truncated.
  static bool Utf8ToUcs2LE(std::string_view utf8, std::string& out);
  static bool Ucs2LEToUtf8(std::string_view ucs2, std::string& out);

  // Appends each character of `text` (zero-terminated UTF-8) to `words`, judged
  // by its lead byte; stray continuation bytes and bytes 0xF8..0xFF are skipped.
  static void CutUTF8ToSingleWord(const char* text, std::vector<std::string>& words);

  // `text` in traditional characters; empty when the converter cannot be opened.
  static std::string SimplConvertTrad(std::string text);
  // `text` in simplified characters; empty when the converter cannot be opened.
  static std::string TradConvertSimpl(std::string text);

  // Closes the cached handles that are open; the next conversion reopens them.
  static void ClosePointer();

  static iconv_t m_vUTF8ToUnicode;
  static iconv_t m_vUnicodeToUTF8;
  static cconv_t m_vSimplToTrad;
  static cconv_t m_vTradToSimpl;
};
