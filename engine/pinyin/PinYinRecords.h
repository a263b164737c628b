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
  void Init() { m_vPinYin = std::make_unique<std::vector<std::string>>(); }
  void SetWord(const char* word) { m_sWord = word ? word : ""; }
  void SetWord(const std::string& word) { m_sWord = word; }
  const char* GetWord() const { return m_sWord.c_str(); }
  void AddPYCode(const char* pinyin);
  // The pinyin list; null before Init.
  const std::vector<std::string>* GetVectorPinYinList() const { return m_vPinYin.get(); }

 private:
  std::string m_sWord;
  std::unique_ptr<std::vector<std::string>> m_vPinYin;
};

// The characters of one line of the table; a character's position is its
// character index, which the dictionary files store.
class CPinYinWordList {
 public:
  // One record per UTF-8 character of `characters`; a byte that cannot start
  // a character is skipped and makes none. Returns 1.
  int Init(const char* characters);
  int Init(const std::string& characters);
  void SetPinYin(const char* pinyin);
  const char* GetPinYin() const { return m_sPinYin.c_str(); }
  uint32_t GetCount() const { return m_nCount; }
  // The record at `index`, or null when the index is not below the count.
  CSingleWordInfo* GetSingleWordInfoOfIndex(uint32_t index) const;
  const std::vector<std::unique_ptr<CSingleWordInfo>>& GetSingleWordInfoVector() const { return m_vWords; }

 private:
  std::string m_sPinYin;
  uint32_t m_nCount = 0;
  std::vector<std::unique_ptr<CSingleWordInfo>> m_vWords;
};
