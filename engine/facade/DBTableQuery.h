// The engine object: starts and stops every dictionary manager and user table
// in a fixed order, owns the three query objects and hands each request to
// the one of the current input method. It also collects the syllable splits
// that the pinyin code reports during a query, holds the partial picks of a
// composition and joins them with the final pick, and builds the split text
// shown above the candidates.
//
// There is one instance, reached through SolSingleton<CDBTableQuery>.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/BaseTable.h"
#include "engine/base/CandNode.h"
#include "engine/facade/KeptWrites.h"
#include "engine/pinyin/PinYinManager.h"

class PinYinQuery;
class WuBiQuery;
class ENQuery;

// The input methods the engine serves; 0 and any value outside 1 to 6 select no query object.
enum InputMethod : int32_t {
  IM_NONE = 0,
  PY_26 = 1,  // pinyin letters on the letter keyboard
  PY_9G = 2,  // pinyin digits on the nine-key pad
  WB_26 = 3,  // Wubi letters on the letter keyboard
  WB_9G = 4,  // Wubi on the nine-key pad
  EN_26 = 5,  // English letters on the letter keyboard
  EN_9G = 6,  // English digits on the nine-key pad
};

enum CharacterSet : int32_t {
  CS_SIMPLIFIED = 1,
  CS_TRADITIONAL = 2,
};

// Tests one reported split against a candidate's index code (two bytes per
// syllable): wholly, or only on the split's leading syllables.
struct finder_t {
  finder_t(std::string code, bool fullMatch) : m_strCode(std::move(code)), m_bFullMatch(fullMatch) {}
  bool operator()(const SplitPinYinVector* split) const;

  std::string m_strCode;
  bool m_bFullMatch;
};

class CDBTableQuery {
 public:
  CDBTableQuery();
  ~CDBTableQuery();
  CDBTableQuery(const CDBTableQuery&) = delete;
  CDBTableQuery& operator=(const CDBTableQuery&) = delete;

  // Folders are joined with file names directly, so they end with "/". A
  // second Init first releases what the first one built. Returns 1: the
  // dictionaries serve without the user database.
  int Init(const char* dictFolder, const char* userFolder, const char* cellFolder);
  // The installer's lock and repair (see DictionaryInstallHooks) for the
  // next Init to use until Release; empty functions for none.
  void SetInstallHooks(const DictionaryInstallHooks& hooks) { m_installHooks = hooks; }
  void Release();
  // False when the user database could not be opened at the last Init: the
  // engine then answers from its dictionaries and learns nothing.
  bool IsUserStoreOpen() const { return m_bUserStoreOpen; }
  // Maps the dictionaries of the folder given to Init again when a file there
  // is no longer the one read (another process installed a newer set, or a
  // damaged file again): the whole set, so that the character table and the
  // trees that index it agree. The set read before is let go at once:
  // candidates read from it keep their texts, and a pick of one finds its
  // entry again in the installed files (CCandNode::m_nMapSerial). Called
  // before a use count is raised, under the installer's lock.
  void MapInstalledDictionaries();

  // The split callback installed by Init, and what it records.
  static void SetSplitPinYinProc(SplitPinYinVector* split);
  void SetSplitPinYin(SplitPinYinVector* split);

  void SetInputMethod(InputMethod method) { m_eInputMethod = method; }
  InputMethod GetInputMethod() const { return m_eInputMethod; }
  void SetCharacterSet(CharacterSet set) { m_eCharacterSet = set; }
  CharacterSet GetCharacterSet() const { return m_eCharacterSet; }

  // The most keys a code may hold, as on the keyboard (letters or digits;
  // the apostrophes between syllables come on top).
  static constexpr size_t kMaxCodeKeys = 41;
  // True when the fixed syllables and the code together keep to kMaxCodeKeys.
  static bool IsCodeAccepted(const std::string& fixed, const std::string& code);

  // 0 for a code that IsCodeAccepted refuses: it is answered as an empty one.
  int QueryNormal(const std::string& code);
  // 0 when the input method has no nine-key query, or for a refused code
  // (answered as an empty one).
  int QuerySelect(const std::string& fixed, const std::string& code);
  // The current query object's result list; null when the input method has none.
  CandList* GetVectorCandNode();
  CandList* QueryThinkVectorCandNode(const std::string& text);
  std::vector<std::string>* GetFirst9GPyParse();
  void SetMaxCandSize(int32_t size);
  int ClearPhoneBook();
  // 1 when the contact names (none for a null list) are in the phone book;
  // 0 when the import could not be written and the names before it stay.
  int DoImportPhoneBook(const std::vector<std::string>* names);
  void SetFuzzyConfig(const std::list<std::string>& options);

  // 1 when the choice was committed (and learned), 0 when it was held back as
  // a partial pick or, in English, is shorter than the typed code.
  int SelectCand(const std::string& word, const std::vector<std::string>* selected, std::string code);
  int CheckIsNeedSelected(const std::string& word);
  void GenerateWord(const CCandNode* final, const std::vector<std::string>* selected, CCandNode* target);
  std::string GetCandSplit();
  std::string GetSelectCandPinYin() const { return m_strSelectCandPinYin; }

  // After a query or a pick that ran out of memory: no list, split or
  // reading it left is shown or picked, and the next query starts afresh.
  // The partial picks held stay (the model's own list of them decides).
  void ForgetAnswer();

  // Writes what picks could not write while another process held the files
  // or a write failed for a reason that passes, as far as it can be written
  // now; true when nothing is left.
  bool WriteKept() { return m_pickWrites.WriteKept(); }

  // What the tests look at.
  const std::string& GetQueryCode() const { return m_strQueryCode; }
  const std::vector<SplitPinYinVector>* GetSplitPinYins() const { return m_pSplitPinYins.get(); }
  const CandList* GetSelectCandNodes() const { return m_pSelectCandNodes.get(); }
  PinYinQuery* GetPinYinQuery() const { return m_pPinYinQuery.get(); }
  WuBiQuery* GetWuBiQuery() const { return m_pWuBiQuery.get(); }

 private:
  bool IsPinYin() const { return m_eInputMethod == PY_26 || m_eInputMethod == PY_9G; }
  // Deletes the held picks past the model's own list of picks: those are picks
  // that the user took back.
  void DropTakenBackPicks(const std::vector<std::string>* selected);
  void DeleteSelectCandNodes();
  // Learns a committed pinyin candidate, then lets the pinyin query object
  // release what the choice made obsolete.
  void Learn(CCandNode* candidate, const std::string& pinyin);
  // The first reported split that matches `code`, or null.
  const SplitPinYinVector* FindSplit(const std::string& code, bool fullMatch) const;
  // One line when a dictionary had to be mapped read-only.
  void ReportReadOnlyDictionaries() const;

  std::unique_ptr<PinYinQuery> m_pPinYinQuery;
  std::unique_ptr<WuBiQuery> m_pWuBiQuery;
  std::unique_ptr<ENQuery> m_pENQuery;
  InputMethod m_eInputMethod = IM_NONE;
  std::unique_ptr<CandList> m_pSelectCandNodes;  // owns its candidates
  std::string m_strSelectCandPinYin;
  CharacterSet m_eCharacterSet = CS_SIMPLIFIED;
  std::unique_ptr<std::vector<SplitPinYinVector>> m_pSplitPinYins;
  std::string m_strQueryCode;
  bool m_bUserStoreOpen = false;
  std::string m_strDictFolder;
  DictionaryInstallHooks m_installHooks;
  // What picks could not write yet.
  CPickWrites m_pickWrites;
};

// Syllable texts of a split joined by "'"; only the first `count` syllables when given.
std::string JoinSplitText(const SplitPinYinVector& split, size_t count = SIZE_MAX);
