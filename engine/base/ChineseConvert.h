// Conversion between simplified and traditional Chinese, shaped like iconv:
// open a handle for a (target, source) pair, convert runs of bytes, close it.
// UTF-8 to UTF-8 goes through two constant tables of word mappings with
// longest match and context conditions; GB18030 and BIG5 are chains of iconv
// and the table conversion.
#pragma once

#include <cstddef>
#include <cstdint>

struct CConvRecord;
using cconv_t = CConvRecord*;

// The value cconv_open returns when it fails (every bit set).
inline cconv_t CConvFailure() {
  return reinterpret_cast<cconv_t>(~static_cast<uintptr_t>(0));
}

// Names are compared without regard to case. Returns a handle or CConvFailure().
cconv_t cconv_open(const char* tocode, const char* fromcode);
// Converts from *inbuf (*inbytesleft bytes) into *outbuf (*outbytesleft bytes of
// room), advancing all four. Returns the number of bytes written or -1. The
// table conversion never writes past the room, never splits a character, and
// always leaves room for the terminating zero it writes after its output.
std::ptrdiff_t cconv(cconv_t cd, const char** inbuf, size_t* inbytesleft, char** outbuf,
                     size_t* outbytesleft);
// Closes a handle that cconv_open returned; returns 0.
int cconv_close(cconv_t cd);

// Length of the character that starts at `s`, by its lead byte; -1 for 0xFE and 0xFF.
int utf8_char_width(const unsigned char* s);

// One mapping row. Keys and values live in one pool of zero-terminated texts
// and are addressed by offset, so the tables need no relocation at load time.
struct ConvertRow {
  uint32_t key;        // offset of the key in the pool
  uint32_t value;      // offset of the value in the pool
  uint32_t condition;  // index into map_zh_cond, or kNoCondition
};
constexpr uint32_t kNoCondition = 0xFFFFFFFFu;

// Word-set indexes of one condition row, each kNoCondition when absent.
struct ConvertCondition {
  uint32_t notFollowedBy;
  uint32_t notPrecededBy;
  uint32_t followedBy;
  uint32_t precededBy;
};

// Generated tables (tools/gen-conversion-tables). Rows are sorted by the bytes
// of their keys, a key before the longer keys it begins; a key may repeat in
// consecutive rows with different values.
extern const char map_text_pool[];
extern const ConvertRow map_uni_s2t[];
extern const int32_t map_uni_s2t_size;
extern const ConvertRow map_uni_t2s[];
extern const int32_t map_uni_t2s_size;
extern const ConvertCondition map_zh_cond[];
extern const int32_t map_zh_cond_size;
// Word sets: words separated by ","; null for a missing set.
extern const char* const zh_sets_cond[];
extern const int32_t zh_sets_cond_size;
// No value of either table is longer than this many times its key.
extern const int32_t map_uni_max_growth;
