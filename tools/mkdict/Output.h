// Safe output of the dictionary compiler: a file is written under a temporary
// name and renamed over the target, so a failed run never leaves a partial file
// in place of a good one.
#pragma once

#include <string>

// Writes `bytes` to `path` atomically. On failure returns false and sets
// `error` to a one-line message naming the file.
bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string& error);

// Appends little-endian integers to a byte buffer.
void PutU16(std::string& out, unsigned value);
void PutU32(std::string& out, unsigned long value);

// UTF-8 to UCS-2LE; false when the text is not valid UTF-8 or has a
// character outside the Basic Multilingual Plane.
bool Utf8ToUcs2(const std::string& utf8, std::u16string& out);
// UCS-2 units (the engine's 16-bit text) to UTF-8.
std::string Ucs2ToUtf8(const std::u16string& units);
