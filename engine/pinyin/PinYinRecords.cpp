/*
 * Builds the syllable and character records. A table line's characters become records that read
 * one shared pinyin vector kept by their list. SetPinYin appends each line pinyin to that vector,
 * and AddPYCode gives a record a private copy. Init must come before SetPinYin, since SetPinYin
 * reaches only records already made.
 */
#include "engine/pinyin/PinYinRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/pinyin/PinYinTables.h"

void CSinglePYInfo::Init(const char* text) {
  m_sPYCode = text ? text : "";
  // The first initial in g_pRankSM order that prefixes the code is taken; when none does, only the
  // code is set.
  for (const char* initial : g_pRankSM) {
    const size_t length = std::strlen(initial);
    if (length > m_sPYCode.size() || m_sPYCode.compare(0, length, initial) != 0) continue;
    m_sSMCode = initial;
    m_nSMIndex = static_cast<uint32_t>(FindInitialIndex(initial));
    m_sYMCode = m_sPYCode.substr(length);
    // An unknown final leaves the index at 101 and the syllable not full; final position 5 gives
    // 105.
    const int final = m_sYMCode.empty() ? 0 : FindFinalPosition(m_sYMCode.c_str());
    if (final != 0) {
      m_nYMIndex = 100 + static_cast<uint32_t>(final);
      m_bFullPY = true;
    }
    return;
  }
}

void CSingleWordInfo::AddPYCode(const char* pinyin) {
  if (!m_vPinYin) {
    // Leaves the shared list: this record's list now differs from the line's.
    m_vPinYin = m_pShared ? std::make_unique<std::vector<std::string>>(*m_pShared)
                          : std::make_unique<std::vector<std::string>>();
    m_pShared = nullptr;
  }
  m_vPinYin->emplace_back(pinyin ? pinyin : "");
}

int CPinYinWordList::Init(const char* characters) {
  return Init(std::string(characters ? characters : ""));
}

int CPinYinWordList::Init(const std::string& characters) {
  m_vWords.clear();
  m_vPinYin.clear();
  m_nCount = 0;
  // The text ends at its first NUL, as a C string would.
  const size_t end = std::min(characters.find('\0'), characters.size());
  // Counting first lets the records sit in one block.
  size_t count = 0;
  for (size_t i = 0; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(characters[i]);
    // Only lead bytes are counted, matching the records made below, so reserve leaves no
    // reallocation.
    if (byte < 0x80 || (byte & 0xe0) == 0xc0 || (byte & 0xf0) == 0xe0 || (byte & 0xf8) == 0xf0) ++count;
  }
  m_vWords.reserve(count);
  for (size_t i = 0; i < end;) {
    const auto lead = static_cast<unsigned char>(characters[i]);
    size_t length = 0;
    if (lead < 0x80) {
      length = 1;
    } else if ((lead & 0xe0) == 0xc0) {
      length = 2;
    } else if ((lead & 0xf0) == 0xe0) {
      length = 3;
    } else if ((lead & 0xf8) == 0xf0) {
      length = 4;
    } else {
      ++i;  // not a lead byte: makes no character and shifts no index
      continue;
    }
    // A character cut off by the end keeps the bytes that remain: a 0xe4 lead with one byte left
    // makes a 1-byte record.
    length = std::min(length, end - i);
    m_vWords.emplace_back(&m_vPinYin).SetWord(characters.data() + i, length);
    ++m_nCount;
    i += length;
  }
  return 1;
}

void CPinYinWordList::SetPinYin(const char* pinyin) {
  m_sPinYin = pinyin ? pinyin : "";
  // Appending to the shared vector reaches every record still sharing it.
  m_vPinYin.push_back(m_sPinYin);
  for (auto& word : m_vWords) {
    if (word.OwnsPinYinList()) word.AddPYCode(m_sPinYin.c_str());
  }
}

CSingleWordInfo* CPinYinWordList::GetSingleWordInfoOfIndex(uint32_t index) const {
  return index < m_nCount ? &m_vWords[index] : nullptr;
}
