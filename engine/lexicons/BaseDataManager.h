// Code-table dictionaries: a trie of typed codes in an ".idx" file whose
// nodes carry 16-byte entries, and the entries' words as UCS-2LE in a ".dat"
// file. Both stay mapped; a query walks the trie in place and appends a
// candidate for every entry whose code equals the typed code (exact) or
// begins with it (partial). The Wubi and English dictionaries are the two
// kinds, differing in their candidate type and in how a code position matches.
//
// Layout of the ".idx" body (after the 16-byte header), little-endian:
//   root:  child count (u8), child subtree sizes (u32 each), child subtrees
//   node:  reserved (u8), key character (u8), entry count E (u16),
//          E entries of 16 bytes, child count C (u8), C subtree sizes (u32),
//          the C child subtrees
//   entry: word offset in ".dat" (i32), base frequency (i32),
//          usage frequency (i32), position key (u16), reserved (u16)
// A subtree's size covers its node and all its descendants, so the walk
// passes over a subtree that cannot match without parsing it. Every node and
// entry is read through a bounds-checked view limited to its own subtree:
// a damaged file yields fewer candidates, never a read outside the mapping.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/BaseTable.h"
#include "engine/base/CandNode.h"
#include "engine/base/CarryCounts.h"

// The candidate lists a query fills; the caller owns them and the candidates
// appended to them. A null list means that kind of match is not collected.
struct CodeTableLists {
  bool fourLists = false;
  CandList* exact = nullptr;          // two-list form
  CandList* partial = nullptr;        // two-list form
  CandList* exactSingle = nullptr;    // four-list form: one-character words
  CandList* exactLonger = nullptr;    // four-list form: longer words
  CandList* partialSingle = nullptr;  // four-list form
  CandList* partialLonger = nullptr;  // four-list form
};

class CBaseDataManager : public CBaseTable {
 public:
  // Partial matches stop being collected once their list holds this many.
  static constexpr size_t kPartialLimit = 300;
  // A word holds at most this many units; a longer one marks a damaged file.
  static constexpr size_t kMaxWordUnits = 256;
  // Nodes deeper than this are treated as damage (no real code is this long).
  static constexpr size_t kMaxCodeLength = 255;

  CBaseDataManager() = default;
  ~CBaseDataManager() override = default;

  // Maps the .idx file and then, only if that worked, the .dat file, from the
  // stored paths; 1 when both are mapped.
  int Init();

  // Two lists: exact and partial matches of `code`. 0 when not loaded.
  int QueryData(const char* code, CandList* exact, CandList* partial);
  // Four lists: exact and partial matches, each split into one-character
  // words and longer words. 0 when not loaded.
  int QueryData(const char* code, CandList* exactSingle, CandList* exactLonger, CandList* partialSingle,
                CandList* partialLonger);

  // Matching of a typed code against a node's code (see the .cpp for the rules).
  virtual bool IsMatchingComp(const std::string& typed, const std::string& code);
  virtual bool IsFullyMatchingComp(const std::string& typed, const std::string& code);
  virtual bool IsPartMatchingComp(const std::string& typed, const std::string& code);

  bool IsLoaded() const { return m_bLoaded; }

  // True while the mapped files are the ones at their paths (or, for a file
  // that could not be mapped, what stood there then still does).
  bool MapsInstalledFiles() const;

  // Raises the usage count of every entry of the dictionary `idxName` and
  // `datName` in `freshFolder` to the count of the entry with the same code
  // and word in `installedFolder` where that one is higher (both folders end
  // with "/"). The fresh files are written in place, through to the disk; no
  // one may map them yet. A missing or damaged installed dictionary carries
  // nothing. The result and `said` are those of every carry (CarryCounts.h).
  static bool CarryUsageCounts(const std::string& installedFolder, const std::string& freshFolder,
                               const char* idxName, const char* datName, std::string& said);

  // Hands every entry of the dictionary `idxName` and `datName` in `folder`
  // (which ends with "/") to `visit` in file order: its node's code, its
  // word as UCS-2LE units, its base frequency and its usage count. The walk
  // passes over damaged parts as a query does; false when the files cannot
  // be mapped or fail the checks of the engine's start.
  using EntryRead = std::function<void(const std::string& code, const std::string& units, int32_t baseFreq,
                                       int32_t usageFreq)>;
  static bool ReadEntries(const std::string& folder, const char* idxName, const char* datName,
                          const EntryRead& visit);

 protected:
  // Shared start-up of both subclasses: builds the paths, maps both files and
  // checks both headers.
  int InitFiles(const char* folder, const char* idxName, const char* datName, uint8_t candType);

  // Walks every root child in order; true when the walk stopped at the partial limit.
  bool GetWord(const std::string& typed, const CodeTableLists& lists);
  // Walks the subtree that occupies `subtree` of the body; true when the
  // whole walk must stop. `code` holds the parent's code and is restored on return.
  bool Read2Buffer(const CMappedView& subtree, const std::string& typed, std::string& code,
                   const CodeTableLists& lists);
  // Appends the candidates of the node's `entryCount` entries (at `entries`)
  // to `single`/`longer` (one list when they are the same); 0 when a needed
  // list is missing.
  int ReadCand(const CMappedView& entries, const std::string& code, uint16_t entryCount, CandList* single,
               CandList* longer, uint8_t matchFlag);

  // Raises the usage count behind `node`'s record pointer while it is at most
  // `limit`, under a CCountRaise; a candidate read from files replaced since
  // raises the entry of the same code and word in the installed ones. 0 when
  // no entry is raised: none has the candidate's code and word, or the
  // count's lock was not had.
  int RaiseUsage(const CCandNode* node, int32_t limit);

  // The entry's word as UCS-2LE bytes; false for a word that runs off the
  // mapping or past kMaxWordUnits.
  bool ReadWordUnits(int32_t offset, std::string& units) const;

  // The problem the checks find in an .idx body ("" for none).
  static std::string IndexProblem(const CMappedView& body);

  uint8_t m_nCandType = 0;
  CMappedFile m_idx;  // the mapped .idx file
  CMappedFile m_dat;  // the mapped .dat file; word offsets count from its first byte
  std::string m_szIdxPath;
  std::string m_szDatPath;
  bool m_bLoaded = false;
  bool m_bHasDigit = false;  // the last two-list code held a digit (nine-key matching)

 private:
  // Maps both files of `set` for a carry and checks them (OpenForCarry): the
  // .idx file first, and the .dat file only when that one is mapped.
  CarryOpen OpenAsIs(const std::string& folder, const char* idxName, const char* datName, CarrySet set,
                     std::string& said);
  static bool CarryUsageCountsOf(const std::string& installedFolder, const std::string& freshFolder,
                                 const char* idxName, const char* datName, std::string& said);
  // The entry of the current mapping with the code and word of `node`, which
  // was read from files replaced since; null when the installed files lack it.
  const unsigned char* FindInstalledEntry(const CCandNode& node);

  // Hands every entry of the subtree to `visit` with its node's code, the
  // node's entries and the entry's index; `code` is restored on return.
  using EntryVisit = std::function<void(const std::string& code, const CMappedView& entries, size_t index)>;
  void VisitEntries(const CMappedView& subtree, std::string& code, const EntryVisit& visit) const;

  void FillWubiCandidates(const CMappedView& entries, const std::string& code, uint16_t entryCount,
                          CandList* single, CandList* longer, uint8_t matchFlag);
  void FillEnglishCandidate(const CMappedView& entries, const std::string& code, uint16_t entryCount,
                            CandList* target, uint8_t matchFlag);
};
