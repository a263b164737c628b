// The small records of the syllable model and the character table: one
// syllable, one initial, one final, one character, and the characters of one
// syllable as the line of "py.s.dat" lists them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One syllable text split into its initial and final.
class CSinglePYInfo {
 public:
  CSinglePYInfo() = default;

  // Takes the longest initial that is a prefix of `text`; the rest is the
  // final, and the syllable is full when that final is one of gl_vYM.
  void Init(const char* text);

  const char* GetPYCode() const { return m_sPYCode.c_str(); }
  const char* GetSMCode() const { return m_sSMCode.c_str(); }
  const char* GetYMCode() const { return m_sYMCode.c_str(); }
  uint32_t GetSMIndex() const { return m_nSMIndex; }
  uint32_t GetYMIndex() const { return m_nYMIndex; }
  bool GetFullPY() const { return m_bFullPY; }

 private:
  std::string m_sPYCode;
  std::string m_sSMCode;
  std::string m_sYMCode;
  uint32_t m_nSMIndex = 0;
  // A syllable without a final of the table carries 101, not 100.
  uint32_t m_nYMIndex = 101;
  bool m_bFullPY = false;
};

class CSingleSMInfo {
 public:
  void SetSMCode(const char* code) { m_sSMCode = code ? code : ""; }
  const char* GetSMCode() const { return m_sSMCode.c_str(); }
  void SetSMIndex(uint32_t index) { m_nSMIndex = index; }
  uint32_t GetSMIndex() const { return m_nSMIndex; }

 private:
  std::string m_sSMCode;
  uint32_t m_nSMIndex = 0;
};

// A final; its index is the 1-based position in gl_vYM, and users add 100.
class CSingleYMInfo {
 public:
  void SetYMCode(const char* code) { m_sYMCode = code ? code : ""; }
  const char* GetYMCode() const { return m_sYMCode.c_str(); }
  void SetYMIndex(uint32_t index) { m_nYMIndex = index; }
  uint32_t GetYMIndex() const { return m_nYMIndex; }

 private:
  std::string m_sYMCode;
  uint32_t m_nYMIndex = 0;
};

// One character of the table with every pinyin whose line holds it, in file order.
class CSingleWordInfo {
 public:
  CSingleWordInfo() = default;
  // The records of a list share the list's pinyin vector: the table holds
  // tens of thousands of characters, and a vector each would be that many
  // allocations at every start.
  explicit CSingleWordInfo(const std::vector<std::string>* shared) : m_pShared(shared) {}
  CSingleWordInfo(const CSingleWordInfo&) = delete;
  CSingleWordInfo& operator=(const CSingleWordInfo&) = delete;
  CSingleWordInfo(CSingleWordInfo&&) = default;
  CSingleWordInfo& operator=(CSingleWordInfo&&) = default;

  void Init() {
    m_vPinYin = std::make_unique<std::vector<std::string>>();
    m_pShared = nullptr;
  }
  void SetWord(const char* word) { m_sWord = word ? word : ""; }
  void SetWord(const std::string& word) { m_sWord = word; }
  void SetWord(const char* word, size_t length) { m_sWord.assign(word, length); }
  const char* GetWord() const { return m_sWord.c_str(); }
  const std::string& GetWordString() const { return m_sWord; }
  void AddPYCode(const char* pinyin);
  // The pinyin list; null before Init.
  const std::vector<std::string>* GetVectorPinYinList() const {
    return m_vPinYin ? m_vPinYin.get() : m_pShared;
  }
  bool OwnsPinYinList() const { return m_vPinYin != nullptr; }

 private:
  std::string m_sWord;
  // Own list once one is added to this record alone; until then the list's.
  std::unique_ptr<std::vector<std::string>> m_vPinYin;
  const std::vector<std::string>* m_pShared = nullptr;
};

// The characters of one line of the table; a character's position is its
// character index, which the dictionary files store.
class CPinYinWordList {
 public:
  CPinYinWordList() = default;
  // The records point at m_vPinYin, so the list stays where it was made.
  CPinYinWordList(const CPinYinWordList&) = delete;
  CPinYinWordList& operator=(const CPinYinWordList&) = delete;

  // One record per UTF-8 character of `characters`; a byte that cannot start
  // a character is skipped and makes none. Returns 1.
  int Init(const char* characters);
  int Init(const std::string& characters);
  void SetPinYin(const char* pinyin);
  const char* GetPinYin() const { return m_sPinYin.c_str(); }
  const std::string& GetPinYinString() const { return m_sPinYin; }
  uint32_t GetCount() const { return m_nCount; }
  // The record at `index`, or null when the index is not below the count.
  CSingleWordInfo* GetSingleWordInfoOfIndex(uint32_t index) const;
  const std::vector<CSingleWordInfo>& GetSingleWordInfoVector() const { return m_vWords; }

 private:
  std::string m_sPinYin;
  uint32_t m_nCount = 0;
  // Every pinyin given by SetPinYin since Init: the records' shared list.
  std::vector<std::string> m_vPinYin;
  // Filled once by Init and never grown after, so record addresses hold.
  mutable std::vector<CSingleWordInfo> m_vWords;
};
