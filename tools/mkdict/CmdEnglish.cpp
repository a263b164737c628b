// `english`: builds "yy.idx" and "yy.dat" from a word list (one word a line;
// only words of lower-case ASCII letters are kept) ranked by the lowest
// SCOWL level (english-words.NN / american-words.NN of a folder) that lists
// each word; a word of no level ranks last.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <unordered_map>
#include <vector>

#include "platform/foundation/Files.h"
#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"

namespace {

// Longer lines are dropped, as are empty ones.
constexpr size_t kMaxWordLength = 255;
// A word of level L gets the base frequency 100 - L (levels run from 10 to 95).
constexpr int kLevelBase = 100;
// Lower than the least a ranked word gets (100 - 95 = 5), so unranked words sort after every
// ranked one.
constexpr int kUnrankedFrequency = 1;

// Rejects, for example, "Apple", "don't" and "café": every byte must be one of a to z.
bool IsLowerWord(const std::string& word) {
  if (word.empty() || word.size() > kMaxWordLength) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Visits every line, empty ones included, without its '\n' and one trailing '\r'. "ab\r\ncd"
// visits "ab" then "cd". A final '\n' adds no empty line, because the loop stops once at reaches
// the end.
template <typename Visit>
void ForEachLine(const std::string& content, Visit&& visit) {
  for (size_t at = 0; at < content.size();) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    size_t length = end - at;
    if (length > 0 && content[at + length - 1] == '\r') --length;
    visit(content.substr(at, length));
    at = end + 1;
  }
}

// Lowest level of each word of `levels` found in the folder's level lists.
bool ReadLevels(const std::string& folder, std::unordered_map<std::string, int>& levels, std::string& error) {
  // regex_match must cover the whole name: "american-words.35" gives level 35, while
  // "american-words.35.gz" is skipped.
  static const std::regex kLevelFile(R"((english|american)-words\.(\d+))");
  std::error_code ec;
  // The order of the entries does not matter, since each word keeps the minimum level over all
  // lists.
  const std::vector<std::filesystem::directory_entry> entries = tavrini::platform::FolderEntries(folder, ec);
  if (ec) {
    error = "cannot read " + folder + ": " + ec.message();
    return false;
  }
  size_t files = 0;
  // Only words already in levels are updated. A list word that is missing from the word list is
  // ignored.
  for (const auto& item : entries) {
    std::smatch match;
    const std::string name = item.path().filename().string();
    if (!std::regex_match(name, match, kLevelFile)) continue;
    const int level = std::stoi(match[2].str());
    std::string content;
    // ReadTextFile fills error, and the whole command stops.
    if (!ReadTextFile(item.path().string(), content, error)) return false;
    ++files;
    ForEachLine(content, [&](const std::string& word) {
      auto found = levels.find(word);
      if (found != levels.end()) found->second = std::min(found->second, level);
    });
  }
  // A folder with no matching list is an error, rather than a dictionary whose words are all
  // unranked.
  if (files == 0) {
    error = folder + ": no english-words.NN or american-words.NN lists";
    return false;
  }
  return true;
}

}  // namespace

int RunEnglish(const Args& args) {
  if (args.size() != 3) {
    std::fprintf(stderr, "tavrini-mkdict: usage: english WORD_LIST SCOWL_DIR OUT_DIR\n");
    return 2;
  }
  std::string error;
  std::string content;
  if (!ReadTextFile(args[0], content, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> words;
  std::unordered_map<std::string, int> levels;
  // kNoLevel is at least kLevelBase, so a word that no list names is treated as unranked.
  constexpr int kNoLevel = 1000;
  ForEachLine(content, [&](const std::string& word) {
    // emplace succeeds only the first time a word is seen. words therefore holds each word once,
    // in its first position in the file.
    if (IsLowerWord(word) && levels.emplace(word, kNoLevel).second) words.push_back(word);
  });
  if (words.empty()) {
    std::fprintf(stderr, "tavrini-mkdict: %s: no words of lower-case letters\n", args[0].c_str());
    return 1;
  }
  if (!ReadLevels(args[1], levels, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }

  std::vector<CodeTableEntry> entries;
  size_t ranked = 0;
  for (const std::string& word : words) {
    const int level = levels[word];
    const bool hasLevel = level < kLevelBase;
    ranked += hasLevel ? 1 : 0;
    // Level 10 gives 90, level 95 gives 5, and no level gives 1. The code is the ASCII word
    // widened byte by byte.
    entries.push_back(
        {word, std::u16string(word.begin(), word.end()), hasLevel ? kLevelBase - level : kUnrankedFrequency});
  }
  CodeTableFiles files;
  if (!BuildCodeTable(std::move(entries), true, files, error) ||
      !WriteOutput(args[2], "yy.dat", files.dat, error) ||
      !WriteOutput(args[2], "yy.idx", files.idx, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  // ranked counts the words found in at least one level list.
  std::printf("english: %zu words (%zu ranked by level) in %zu nodes\n", files.entries, ranked, files.nodes);
  return 0;
}
