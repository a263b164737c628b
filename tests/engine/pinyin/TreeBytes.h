// Hand assembly of syllable-tree files for the reader tests, independent of
// the dictionary compiler: every record is spelled out field by field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace treebytes {

inline std::string U16(unsigned value) {
  return {static_cast<char>(value & 0xff), static_cast<char>(value >> 8)};
}

inline std::string U32(uint32_t value) {
  std::string out;
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((value >> (8 * k)) & 0xff));
  return out;
}

inline std::string Header(uint32_t version) {
  return std::string("__TR__\0\0\0\0\0\0", 12) + U32(version);
}

// Children: u8 count, u32 sizes, records.
inline std::string ChildTable(const std::vector<std::string>& children) {
  std::string out(1, static_cast<char>(children.size()));
  for (const std::string& child : children) out += U32(static_cast<uint32_t>(child.size()));
  for (const std::string& child : children) out += child;
  return out;
}

inline std::string Node(bool final, uint8_t index, uint16_t entryCount, const std::string& entries,
                        const std::vector<std::string>& children = {}) {
  return std::string{static_cast<char>(final ? 1 : 0), static_cast<char>(index)} + U16(entryCount) + entries +
         ChildTable(children);
}

// "py.s.idx" entry: character index, unused, base, use count, position key, unused.
inline std::string SingleEntry(unsigned charIndex, uint32_t base, uint32_t use, unsigned position) {
  return U16(charIndex) + U16(0) + U32(base) + U32(use) + U16(position) + U16(0);
}

// Phrase entry: n, position key, use count, base, composite, n character indexes.
inline std::string PhraseEntry(std::initializer_list<unsigned> indexes, uint32_t base, unsigned use = 0,
                               unsigned position = 0) {
  std::string out(1, static_cast<char>(indexes.size()));
  out += U16(position) + U16(use) + U32(base) + U32(base + 1);
  for (unsigned index : indexes) out += U16(index);
  return out;
}

}  // namespace treebytes
