// Wubi phrases made from what the user commits: the last few one-byte
// commits form runs of two to five bytes, each filed under its Wubi codes and
// offered to the Wubi query when one of those codes is typed; a made word the
// user then picks is stored as a Wubi user phrase and forgotten here.
//
// The engine leaves the manager off (mode 0), so in the running system it
// offers nothing and records nothing. The map and the history live in memory
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CAutoMakeManager {
 public:
  // Modes: off, collecting and offering only (any other value), everything on.
  static constexpr int32_t kModeOff = 0;
  static constexpr int32_t kModeStore = 2;
  // Most words a code's list holds.
  static constexpr size_t kMaxWordsPerCode = 51;
  // Index of the word that gives way when a full list receives a new one.
  static constexpr size_t kReplacedIndex = 49;
  // Longest history of one-byte commits, which is also the longest made word.
  static constexpr size_t kMaxHistory = 5;

  // The Wubi codes under which a made word is filed and confirmed.
  using CodeSource = std::function<std::vector<std::string>(const std::string& word)>;

  CAutoMakeManager() = default;
  ~CAutoMakeManager() = default;
  CAutoMakeManager(const CAutoMakeManager&) = delete;
  CAutoMakeManager& operator=(const CAutoMakeManager&) = delete;

  int Init() { return 1; }

  // Sets `output` to a copy of the made words of `code`; 1 when the code has
  // any. With the manager off, 0 and `output` is left as it was.
  int QueryCand(const char* code, std::vector<std::string>& output);
  // Records a committed word: a one-byte commit extends the history and files
  // the runs it ends; a longer word confirms a made word.
  void SetWord(const char* word);
  // Stores `word` under each code whose list holds it, then forgets it. Always 1.
  int DoCand(const std::string& word);
  // Stores the pair as a Wubi user phrase unless a short phrase holds it; 1 when
  // stored or already known (or storing is off), 0 when the table refused it.
  int DoCand(std::string code, std::string word);
  // Cuts the history up to the word's first occurrence and removes the word's
  // first entry from the map.
  void DeleteWord(const char* word);

  // The engine never calls these: the mode switches the manager on, and the
  // code source says how a made word is coded (by default it has no codes, so
  // nothing is ever filed: one-byte commits have no Wubi codes of their own).
  void SetMode(int32_t mode) { m_nMode = mode; }
  int32_t GetMode() const { return m_nMode; }
  void SetCodeSource(CodeSource source) { m_codeSource = std::move(source); }
  const std::string& GetHistory() const { return m_sHistory; }

 private:
  std::vector<std::string> CodesOf(const std::string& word) const;
  void FileWord(const std::string& code, const std::string& word);

  int32_t m_nMode = kModeOff;
  std::map<std::string, std::vector<std::string>> m_mapWords;
  std::string m_sHistory;
  CodeSource m_codeSource;
};
