/*
 * Writes output files under a temporary name, synced and then renamed over the target. Also
 * appends little-endian integers and converts text between UTF-8 and 16-bit units. Decoding takes
 * only one-to-three-byte sequences, and fails on overlong forms, surrogates and anything longer,
 * so every result fits one unit per character.
 */
#include "tools/mkdict/Output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error) {
  // The process id keeps concurrent runs from sharing a temporary name. The temporary file sits
  // beside the target, so the rename stays within one directory.
  const std::string temporary = path + ".tmp" + std::to_string(getpid());
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fsync before the rename makes the data durable before the target name points at it.
  const bool flushed = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  const bool closed = std::fclose(file) == 0;
  if (!written || !flushed || !closed) {
    error = "cannot write " + temporary + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  // rename replaces an existing target in one step, so readers see either the old file or the new
  // one.
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temporary + " to " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

void PutU16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void PutU32(std::string& out, unsigned long value) {
  // Only the low 32 bits of `value` are written.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

bool Utf8ToUcs2(const std::string& utf8, std::u16string& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    unsigned c = s[i];
    if (c < 0x80) {
      out.push_back(static_cast<char16_t>(c));
      i += 1;
    } else if ((c & 0xe0) == 0xc0 && i + 1 < n && (s[i + 1] & 0xc0) == 0x80) {
      unsigned cp = ((c & 0x1f) << 6) | (s[i + 1] & 0x3f);
      // Rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
      if (cp < 0x80) return false;
      out.push_back(static_cast<char16_t>(cp));
      i += 2;
    } else if ((c & 0xf0) == 0xe0 && i + 2 < n && (s[i + 1] & 0xc0) == 0x80 && (s[i + 2] & 0xc0) == 0x80) {
      unsigned cp = ((c & 0x0f) << 12) | ((s[i + 1] & 0x3f) << 6) | (s[i + 2] & 0x3f);
      // Rejects overlong three-byte forms and surrogates; four-byte lead bytes fall through to the
      // else branch.
      if (cp < 0x800 || (cp >= 0xd800 && cp <= 0xdfff)) return false;
      out.push_back(static_cast<char16_t>(cp));
      i += 3;
    } else {
      return false;  // invalid, or outside the BMP
    }
  }
  return true;
}

std::string Ucs2ToUtf8(const std::u16string& units) {
  std::string out;
  for (const char16_t unit : units) {
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit < 0x800) {
      out.push_back(static_cast<char>(0xc0 | (unit >> 6)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3f)));
    } else {
      // Example: U+4E2D becomes E4 B8 AD.
      out.push_back(static_cast<char>(0xe0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3f)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3f)));
    }
  }
  return out;
}
