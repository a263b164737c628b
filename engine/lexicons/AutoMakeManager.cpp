// Auto-made Wubi phrases: the commit history, the map from code to made
// words, and the storing of a picked made word as a Wubi user phrase.
#include "engine/lexicons/AutoMakeManager.h"

#include <algorithm>
#include <cstring>

#include "engine/base/CandNode.h"
#include "engine/base/SolSingleton.h"
#include "engine/store/WuBiUserPhraseManager.h"

// With the manager off, this returns before output is cleared, so the caller's list stays. A null
// code clears output and gives 0.
int CAutoMakeManager::QueryCand(const char* code, std::vector<std::string>& output) {
  if (m_nMode == kModeOff) return 0;
  output.clear();
  if (code == nullptr) return 0;
  const auto found = m_mapWords.find(code);
  if (found == m_mapWords.end()) return 0;
  output = found->second;
  return 1;
}

void CAutoMakeManager::SetWord(const char* word) {
  if (m_nMode == kModeOff || word == nullptr) return;
  const std::string text(word);
  // A commit of two or more bytes ends the run of one-byte commits. The history is emptied, and
  // the word is confirmed as a made word if any code's list holds it.
  if (text.size() >= 2) {
    m_sHistory.clear();
    DoCand(text);
    return;
  }
  // The oldest byte gives way first: history "abcde" plus "f" becomes "bcdef".
  if (m_sHistory.size() >= kMaxHistory) m_sHistory.erase(0, 1);
  m_sHistory += text;

  // Every run of two to five bytes of the history is a made word.
  const size_t length = m_sHistory.size();
  // Example with history "abc" (length 3): start 0 gives lastEnd min(4,2)=2, filing "ab" and
  // "abc"; start 1 files "bc". Earlier runs are filed again on each commit, and FileWord drops the
  // repeats.
  for (size_t start = 0; start + 1 < length; ++start) {
    const size_t lastEnd = std::min(start + kMaxHistory - 1, length - 1);
    for (size_t end = start + 1; end <= lastEnd; ++end) {
      const std::string made = m_sHistory.substr(start, end - start + 1);
      for (const std::string& code : CodesOf(made)) FileWord(code, made);
    }
  }
}

// A full list of 51 loses the word at index 49 and takes the new one at the front. It stays at 51
// and keeps its last word.
void CAutoMakeManager::FileWord(const std::string& code, const std::string& word) {
  auto found = m_mapWords.find(code);
  if (found == m_mapWords.end()) {
    m_mapWords.emplace(code, std::vector<std::string>{word});
    return;
  }
  std::vector<std::string>& words = found->second;
  if (std::find(words.begin(), words.end(), word) != words.end()) return;
  if (words.size() >= kMaxWordsPerCode) {
    words.erase(words.begin() + kReplacedIndex);
    words.insert(words.begin(), word);
  } else {
    words.push_back(word);
  }
}

// Outside store mode nothing is stored and nothing is forgotten, yet 1 is still returned.
int CAutoMakeManager::DoCand(const std::string& word) {
  if (m_nMode != kModeStore) return 1;
  for (const std::string& code : CodesOf(word)) {
    const auto found = m_mapWords.find(code);
    if (found == m_mapWords.end()) continue;
    const std::vector<std::string>& words = found->second;
    if (std::find(words.begin(), words.end(), word) != words.end()) DoCand(code, word);
  }
  DeleteWord(word.c_str());
  return 1;
}

// A pair already in the short-phrase table under the same code is not stored again. The queried
// list is handed to ClearVectorObject2 before either return.
int CAutoMakeManager::DoCand(std::string code, std::string word) {
  if (m_nMode != kModeStore) return 1;
  CandList shortPhrases;
  SolSingleton<CDuanYuUserPhraseManager>::Singleton()->QueryData(code.c_str(), &shortPhrases);
  const bool known = std::any_of(shortPhrases.begin(), shortPhrases.end(), [&](const CCandNode* node) {
    return node != nullptr && node->m_sCode == code && node->m_sWord == word;
  });
  ClearVectorObject2(&shortPhrases);
  if (known) return 1;

  // The code also fills m_sPinYin. The answer is whatever the Wubi user table's InsertData
  // returns.
  CCandNode made;
  made.m_nType = MB_WB_USER;
  made.m_sCode = code;
  made.m_sPinYin = code;
  made.m_sWord = word;
  return SolSingleton<CWuBiUserPhraseManager>::Singleton()->InsertData(&made);
}

// Example: history "abcde" and word "bc" leave "de". Only the first list in key order that holds
// the word loses it, and a list left empty drops its code. The return right after the erase keeps
// the iterator from being used again.
void CAutoMakeManager::DeleteWord(const char* word) {
  if (word == nullptr || std::strlen(word) < 2) return;
  const std::string text(word);
  const size_t at = m_sHistory.find(text);
  if (at != std::string::npos) m_sHistory.erase(0, at + text.size());

  for (auto it = m_mapWords.begin(); it != m_mapWords.end(); ++it) {
    std::vector<std::string>& words = it->second;
    const auto entry = std::find(words.begin(), words.end(), text);
    if (entry == words.end()) continue;
    if (words.size() < 2) {
      m_mapWords.erase(it);
    } else {
      words.erase(entry);
    }
    return;
  }
}

// Without a code source, every word has no codes, so SetWord files nothing and DoCand stores
// nothing.
std::vector<std::string> CAutoMakeManager::CodesOf(const std::string& word) const {
  return m_codeSource ? m_codeSource(word) : std::vector<std::string>{};
}
