// The engine's static operations: each reaches the single engine object and
// forwards to it; the three that return candidates turn them into the words
// the keyboard shows (traditional characters when asked, the rest of a Wubi
// code behind each word, no word twice in a query's list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/BaseTable.h"
#include "engine/base/CandNode.h"

class CLexiconOperation {
 public:
  CLexiconOperation() = delete;

  // With `quietStore`, the user database's failures to write are not
  // reported while the engine starts.
  static void InitDBSystem(const std::string& dictFolder, const std::string& userFolder,
                           const DictionaryInstallHooks& installation = {}, bool quietStore = false);
  static std::vector<std::string> DictionaryFiles();
  static void Release();
  // Writes what picks kept while other processes held the files; true when
  // nothing is left.
  static bool WriteKept();
  static void SetInputMethod(int32_t method);
  static int32_t GetInputMethod();
  // 1 or 2 is kept; any other value means 1.
  static void SetCharacterSet(int32_t set);
  static std::vector<std::string> QueryNormal(const std::string& code);
  static std::vector<std::string> QuerySelect(const std::string& fixed, const std::string& digits);
  // 1 committed, 0 held back as a partial pick, kPickNotTaken when memory
  // ran out: nothing of the pick is held back, and it is said in one line.
  static constexpr int kPickNotTaken = -1;
  static int SelectCand(const std::string& word, const std::vector<std::string>& selected,
                        const std::string& code);
  static void SetMaxCandSize(int32_t size);
  static std::string GetCandSplit();
  static std::vector<std::string> GetFirst9GPyParse();
  static std::vector<std::string> GetThinkVectorCandNode(const std::string& text);
  // The argument is not read.
  static std::string GetSelectCandPinYin(std::string ignored);
  static void ClearPhoneBook();
  // 1 when the names are in the phone book, 0 when they could not be written.
  static int DoImportPhoneBook(const std::vector<std::string>* names);
  // Needs no engine object: works on two dictionary folders.
  static bool CarryLearnedCounts(const std::string& installedDictFolder, const std::string& freshDictFolder,
                                 std::string& error);

  // The words of `list` as the keyboard shows them, in list order: traditional
  // characters in character set 2; with a `typedCode` in Wubi on the letter
  // keyboard, each word followed by the rest of a code that begins with it;
  // with `unique`, a word equal to one already taken is dropped.
  static std::vector<std::string> CandidateWords(const CandList* list, const std::string* typedCode,
                                                 bool unique);
  // The word that an entry of the last query's list stands for: the entry
  // without the rest of a Wubi code that CandidateWords put behind it; any
  // other entry unchanged. What is committed and learned is this word.
  static std::string GetCandWord(const std::string& shown);

 private:
  // A candidate as the keyboard shows it: its word (in traditional characters
  // in character set 2) and, in Wubi on the letter keyboard with a
  // `typedCode`, the rest of its code that begins with the typed code.
  struct ShownCandidate {
    std::string word;
    std::string codeRest;
  };
  static ShownCandidate Shown(const CCandNode& node, const std::string* typedCode);
};
