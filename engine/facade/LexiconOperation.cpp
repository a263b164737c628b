// Forwarding to the engine object and the conversion of candidate lists into
// shown words.
#include "engine/facade/LexiconOperation.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "engine/base/BaseTable.h"
#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/lexicons/WuBiDataManager.h"
#include "engine/lexicons/WuBiQuery.h"
#include "engine/lexicons/YingYuDataManager.h"
#include "engine/pinyin/LearnedCounts.h"
#include "engine/store/SQLite.h"
#include "os/HeldLines.h"

namespace {

CDBTableQuery* Engine() {
  return SolSingleton<CDBTableQuery>::Singleton();
}

// What an operation short of memory leaves of the last answer: a query or a
// pick may have left it half-built, and it goes; a reading of it (the split,
// the readings of the digits) changed nothing of it, and the list it read
// stays shown and picked as any other.
enum class LastAnswer { Forgotten, Kept };

// Memory that runs out in a query or a pick ends neither the keyboard nor a
// tool: the operation answers `fallback` (an empty list, a pick not taken),
// says in one line what it could not do (`what` `subject`) and what the
// keyboard gets instead (`instead`), and leaves nothing of a half-built
// answer to be shown or picked; the next operation with memory back answers
// as usual. Caught here, where every caller enters, rather than at each
// allocation: the engine's layers free what they built as it unwinds.
template <typename Answer, typename Operation>
Answer AnswerShortOfMemory(const Operation& operation, Answer fallback, const char* what,
                           std::string_view subject, const char* instead,
                           LastAnswer last = LastAnswer::Forgotten) {
  try {
    return operation();
  } catch (const std::bad_alloc&) {
    if (last == LastAnswer::Forgotten) {
      if (CDBTableQuery* engine = SolSingleton<CDBTableQuery>::Peek()) engine->ForgetAnswer();
    }
    // Printed without building a string: there may be no memory for one.
    std::fprintf(stderr, "tavrini: cannot %s %.*s: %s; %s\n", what, static_cast<int>(subject.size()),
                 subject.data(), std::strerror(ENOMEM), instead);
    return fallback;
  }
}

constexpr char kEmptyList[] = "the list is empty";

}  // namespace

CLexiconOperation::ShownCandidate CLexiconOperation::Shown(const CCandNode& node,
                                                           const std::string* typedCode) {
  CDBTableQuery* engine = Engine();
  ShownCandidate shown;
  shown.word =
      engine->GetCharacterSet() == CS_TRADITIONAL ? CommonUtil::SimplConvertTrad(node.m_sWord) : node.m_sWord;
  if (typedCode != nullptr && engine->GetInputMethod() == WB_26 && node.m_sCode.starts_with(*typedCode)) {
    shown.codeRest = node.m_sCode.substr(typedCode->size());
  }
  return shown;
}

std::vector<std::string> CLexiconOperation::CandidateWords(const CandList* list, const std::string* typedCode,
                                                           bool unique) {
  std::vector<std::string> words;
  if (list == nullptr) return words;
  words.reserve(list->size());
  std::unordered_set<std::string> shown;  // a list of 180 words made this test quadratic
  for (const CCandNode* node : *list) {
    if (node == nullptr) continue;
    ShownCandidate candidate = Shown(*node, typedCode);
    std::string word = std::move(candidate.word) + candidate.codeRest;
    // A row of a damaged user table can lack a word, or hold bytes that do
    // not convert: nothing blank is shown.
    if (word.empty()) continue;
    if (unique && !shown.insert(word).second) continue;
    words.push_back(std::move(word));
  }
  return words;
}

std::string CLexiconOperation::GetCandWord(const std::string& shown) {
  CDBTableQuery* engine = Engine();
  const WuBiQuery* query = engine->GetWuBiQuery();
  if (engine->GetInputMethod() != WB_26 || query == nullptr) return shown;
  const CandList* list = engine->GetVectorCandNode();
  if (list == nullptr) return shown;
  const std::string& typed = query->GetQueryCode();
  for (const CCandNode* node : *list) {
    if (node == nullptr) continue;
    const ShownCandidate candidate = Shown(*node, &typed);
    if (!candidate.codeRest.empty() && shown == candidate.word + candidate.codeRest) {
      return candidate.word;
    }
  }
  return shown;
}

void CLexiconOperation::InitDBSystem(const std::string& dictFolder, const std::string& userFolder,
                                     const DictionaryInstallHooks& installation, bool quietStore) {
  SQLiteConnection::MuteWriteReports(quietStore);
  // What the user tables met on the way is said once the engine has
  // started: memory that runs out fails their statements before it fails
  // the start, and a start that fails says that alone (what its release
  // meets included).
  tavrini::os::HeldLines held;
  try {
    CDBTableQuery* engine = Engine();
    engine->SetInstallHooks(installation);
    engine->Init(dictFolder.c_str(), userFolder.c_str(), "");
    SQLiteConnection::MuteWriteReports(false);
    engine->SetFuzzyConfig({});
    held.Release();
    ReportUnloadedDictionaries();
  } catch (const std::bad_alloc&) {
    // A dictionary that cannot be had is left out by its reader; what fails
    // here is the syllable model, its tries or the query objects, without
    // which nothing can be answered: the engine runs as one never started
    // (every query empty, nothing learned) rather than on half its tables.
    SQLiteConnection::MuteWriteReports(false);
    if (CDBTableQuery* engine = SolSingleton<CDBTableQuery>::Peek()) engine->Release();
    ReportUnloadedDictionaries(true);
    std::fprintf(stderr,
                 "tavrini: cannot start the engine: %s; no candidates are offered until a later start\n",
                 std::strerror(ENOMEM));
  }
}

std::vector<std::string> CLexiconOperation::DictionaryFiles() {
  return {std::begin(kDictionaryFiles), std::end(kDictionaryFiles)};
}

void CLexiconOperation::Release() {
  Engine()->Release();
}

bool CLexiconOperation::WriteKept() {
  // What stays kept is told lost by the release.
  return AnswerShortOfMemory([] { return Engine()->WriteKept(); }, false, "write", "what picks kept",
                             "it stays kept");
}

void CLexiconOperation::SetInputMethod(int32_t method) {
  Engine()->SetInputMethod(static_cast<InputMethod>(method));
}

int32_t CLexiconOperation::GetInputMethod() {
  return Engine()->GetInputMethod();
}

void CLexiconOperation::SetCharacterSet(int32_t set) {
  Engine()->SetCharacterSet(set == CS_TRADITIONAL ? CS_TRADITIONAL : CS_SIMPLIFIED);
}

std::vector<std::string> CLexiconOperation::QueryNormal(const std::string& code) {
  return AnswerShortOfMemory(
      [&] {
        CDBTableQuery* engine = Engine();
        if (engine->QueryNormal(code) == 0) return std::vector<std::string>();
        return CandidateWords(engine->GetVectorCandNode(), &code, true);
      },
      std::vector<std::string>(), "answer", code, kEmptyList);
}

std::vector<std::string> CLexiconOperation::QuerySelect(const std::string& fixed, const std::string& digits) {
  return AnswerShortOfMemory(
      [&] {
        CDBTableQuery* engine = Engine();
        // An input method without a nine-key query ran nothing: its last list
        // may hold candidates that a commit has freed since. A refused code
        // has none.
        if (engine->QuerySelect(fixed, digits) == 0) return std::vector<std::string>();
        return CandidateWords(engine->GetVectorCandNode(), nullptr, true);
      },
      std::vector<std::string>(), "answer", digits, kEmptyList);
}

int CLexiconOperation::SelectCand(const std::string& word, const std::vector<std::string>& selected,
                                  const std::string& code) {
  return AnswerShortOfMemory([&] { return Engine()->SelectCand(word, &selected, code); }, kPickNotTaken,
                             "pick", word, "the pick is not taken");
}

void CLexiconOperation::SetMaxCandSize(int32_t size) {
  Engine()->SetMaxCandSize(size);
}

std::string CLexiconOperation::GetCandSplit() {
  return AnswerShortOfMemory([] { return Engine()->GetCandSplit(); }, std::string(), "split",
                             "the best candidate's code", "none is shown", LastAnswer::Kept);
}

std::vector<std::string> CLexiconOperation::GetFirst9GPyParse() {
  return AnswerShortOfMemory(
      [] {
        const std::vector<std::string>* readings = Engine()->GetFirst9GPyParse();
        return readings != nullptr ? *readings : std::vector<std::string>();
      },
      std::vector<std::string>(), "list", "the readings of the digits", kEmptyList, LastAnswer::Kept);
}

std::vector<std::string> CLexiconOperation::GetThinkVectorCandNode(const std::string& text) {
  return AnswerShortOfMemory(
      [&] { return CandidateWords(Engine()->QueryThinkVectorCandNode(text), nullptr, false); },
      std::vector<std::string>(), "find the words that follow", text, "none are offered");
}

std::string CLexiconOperation::GetSelectCandPinYin(std::string) {
  return Engine()->GetSelectCandPinYin();
}

void CLexiconOperation::ClearPhoneBook() {
  Engine()->ClearPhoneBook();
}

int CLexiconOperation::DoImportPhoneBook(const std::vector<std::string>* names) {
  return AnswerShortOfMemory([&] { return Engine()->DoImportPhoneBook(names); }, 0, "import", "the contacts",
                             "the names before stay");
}

bool CLexiconOperation::CarryLearnedCounts(const std::string& installedDictFolder,
                                           const std::string& freshDictFolder, std::string& error) {
  return CarryPinYinCounts(installedDictFolder, freshDictFolder, error) &&
         CWuBiDataManager::CarryLearnedCounts(installedDictFolder, freshDictFolder, error) &&
         CYingYuDataManager::CarryLearnedCounts(installedDictFolder, freshDictFolder, error);
}
