// Contact names imported from the host ("PhoneBookV1"), stored with their
// pinyin so that both pinyin pads can offer them.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "engine/store/BaseDBTable.h"

extern const char* const lpszCreatePhoneBookTableV1;
extern const char* const lpszQueryPhoneBookTableBySMCodeAndCodeV1;
extern const char* const lpszQueryPhoneBookTableByHSMCodeAndCodeV1;
extern const char* const lpszQueryPhoneBookTableForWordV1;
extern const char* const lpszInsertPhoneBookTableV1;
extern const char* const lpszUpdatePhoneBookTableV1;

class CPhoneBookManager : public CBaseDBTable {
 public:
  CPhoneBookManager() = default;
  ~CPhoneBookManager() override = default;

  int Init();
  // Names for a code typed on the letter keyboard: into `secondList` when the
  // code leaves a syllable before the last one open, else into `firstList`.
  int QueryData(const char* code, CandList* firstList, CandList* secondList);
  // Names for one pinyin reading of the nine-key digits.
  int Query9GData(const char* reading, CandList* list);
  // Empties the table as far as lookups go at once; the rows go with the next
  // import, in its transaction, so that the names are never missing in the
  // file while it runs (the host always clears and then imports every name).
  // The clear stays pending until a delete that holds it is committed: an
  // import that fails leaves the rows in the file, still cleared, and the
  // next import (or ApplyPendingClear) deletes them.
  int DeleteAll();
  // Deletes the rows of a clear that no import followed; false when they
  // could not be deleted (the clear then stays pending).
  bool ApplyPendingClear();
  // Imports the names in one transaction, after the rows of a pending clear
  // are deleted. Skipped: names already stored (or met earlier in the list),
  // names without a pinyin reading, and texts that are no name to show: not
  // valid UTF-8, or holding a control character. True when the table then
  // holds the names; false, with nothing changed in the file, when the
  // import could not be written (it is rolled back as a whole, the delete of
  // the cleared names included, whose clear stays pending). `anyNew` tells
  // whether at least one name was not yet stored.
  bool ImportNames(const std::vector<std::string>& names, bool& anyNew);
  // ImportNames as the user table's insertion: 1 when at least one name was
  // not yet stored; 0 for a null or empty list, for names all stored already,
  // and when the import could not be written.
  int DoInsertData(std::vector<std::string>* names) override;
  int SelectData(CCandNode* candidate);
  int DoCreateTable() override;
  int DoUpdate(CCandNode* candidate) override;

 private:
  bool CanRead() const { return m_pCommand != nullptr && m_pReader != nullptr; }
  // False when the table is known to hold no name. Most users import no
  // contacts, and the nine-key pad would otherwise run a lookup per reading on
  // every key for nothing.
  bool HasNames();
  void Query(const std::string& indexCode, CandList* list, bool atLeastOne);
  // Inserts the importable names not in `stored` (which takes them in);
  // false when an insert failed.
  bool InsertNew(const std::vector<std::string>& names, std::unordered_set<std::string>& stored,
                 bool& anyNew);

  // Names in the table; -1 while unknown (after a change, or when it could not be counted).
  int32_t m_nNameCount = -1;
  bool m_bClearPending = false;
};
