// The in-place walk of a code-table trie and the candidates it produces.
#include "engine/lexicons/BaseDataManager.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/base/CommonUtil.h"

namespace {

// Each entry is 16 bytes: word offset, base frequency, usage frequency, position and two reserved
// bytes, so entry i starts at byte 16*i of its node's entries.
constexpr size_t kEntrySize = 16;
constexpr size_t kNodeHeadSize = 4;    // reserved, key, entry count
// Four head bytes plus the child-count byte of a node with zero entries and zero children; a
// recorded size below this cannot hold a node, and both ForEachChild and IndexProblem treat it as
// damage.
constexpr size_t kMinSubtreeSize = 5;  // a node without entries or children

// One entry of a code-table node: word offset into the .dat file, base and
// usage frequency, position key; `at` is the entry's offset in its node's entries.
struct CodeTableEntry {
  // Counted from the start of the node's entries, not of the file; the frequency fields lie 4 and
  // 8 bytes past it.
  size_t at = 0;
  int32_t wordOffset = 0;
  int32_t baseFreq = 0;
  int32_t usageFreq = 0;
  uint16_t position = 0;

  // The sum is taken in unsigned arithmetic, so a pair whose total passes INT32_MAX wraps around
  // instead of being a signed overflow.
  int32_t Total() const {
    return static_cast<int32_t>(static_cast<uint32_t>(baseFreq) + static_cast<uint32_t>(usageFreq));
  }
};

// Fields a damaged entry cannot supply stay 0.
CodeTableEntry ReadEntry(const CMappedView& entries, size_t index) {
  CodeTableEntry entry;
  // Worked: index 2 gives at = 32, so the word offset is read from bytes 32–35, base frequency
  // 36–39, usage 40–43 and position 44–45; bytes 46–47 are not read.
  entry.at = index * kEntrySize;
  entries.ReadI32(entry.at, entry.wordOffset);
  entries.ReadI32(entry.at + 4, entry.baseFreq);
  entries.ReadI32(entry.at + 8, entry.usageFreq);
  entries.ReadU16(entry.at + 12, entry.position);
  return entry;
}

// A candidate for one entry: its frequencies, position and the address of
// its frequency pair in the mapping (whose serial is `mapSerial`), through
// which a pick raises the count.
std::unique_ptr<CCandNode> NewEntryCandidate(const CMappedView& entries, const CodeTableEntry& entry,
                                             uint32_t mapSerial, const std::string& code, int32_t type,
                                             uint8_t matchFlag) {
  auto node = std::make_unique<CCandNode>();
  node->m_cMark = 255;
  node->m_bPart = matchFlag;
  node->m_nPos = entry.position;
  node->m_nType = type;
  node->m_nBaseFreq = entry.baseFreq;
  node->m_nFreq = entry.usageFreq;
  node->m_nTotalFreq = entry.Total();
  // The pointer targets the base frequency, so the usage count that a pick raises sits 4 bytes
  // further on, where RaiseUsage writes.
  node->m_pData = const_cast<unsigned char*>(entries.data() + entry.at + 4);
  // The serial lets RaiseUsage tell whether this pointer still belongs to the current mapping
  // before writing through it.
  node->m_nMapSerial = mapSerial;
  node->m_sCode = code;
  node->m_sPinYin = code;
  return node;
}

// Only these two candidate types let '?' and 'z' stand for any character in the exact and partial
// tests; IsMatchingComp allows them for every type.
bool IsWildcardType(uint8_t type) {
  return type == MB_WB_DICT || type == MB_CODE_TABLE;
}

// Position i matches under the base rules: equal bytes, or from the second
// position on a '?' or 'z' in the typed code when wildcards are allowed.
bool BasePositionMatches(const std::string& typed, const std::string& code, size_t i, bool wildcards) {
  if (typed[i] == code[i]) return true;
  // Worked: with wildcards, typed "a?c" matches code "abc" at i = 1, but typed "?bc" never does,
  // because position 0 must always be equal.
  return wildcards && i >= 1 && (typed[i] == '?' || typed[i] == 'z');
}

// Walks the children that follow a child-count byte at `countOffset` of
// `parent`, calling `visit` with each child's window; stops when `visit`
// returns true (and returns true), or quietly at the first child whose
// recorded size does not fit (a damaged file).
template <typename Visit>
bool ForEachChild(const CMappedView& parent, size_t countOffset, Visit&& visit) {
  uint8_t count = 0;
  if (!parent.ReadU8(countOffset, count)) return false;
  // Children start after the count byte and the count four-byte sizes: with count 2 at offset 0,
  // the sizes lie at 1–4 and 5–8 and the first child at 9; each next child begins where the
  // previous one ends.
  size_t cursor = countOffset + 1 + size_t{4} * count;
  for (size_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    if (!parent.ReadU32(countOffset + 1 + 4 * i, size)) return false;
    // A bad size ends the loop without visiting later siblings, since their start can no longer be
    // located.
    if (size < kMinSubtreeSize || !parent.Has(cursor, size)) return false;
    if (visit(parent.Sub(cursor, size))) return true;
    cursor += size;
  }
  return false;
}

}  // namespace

int CBaseDataManager::Init() {
  if (!MapDictionary(m_szIdxPath, m_idx)) return 0;
  if (!MapDictionary(m_szDatPath, m_dat)) return 0;
  return 1;
}

std::string CBaseDataManager::IndexProblem(const CMappedView& body) {
  // The root's children, and the entries of each child's node, lie inside
  // the file: what a file of random bytes fails at once.
  uint8_t count = 0;
  // An empty body is reported as no problem, and only the root's first-level children are checked;
  // deeper nodes rely on the bounds checks of each walk.
  if (body.empty()) return {};
  body.ReadU8(0, count);
  size_t cursor = 1 + size_t{4} * count;
  if (cursor > body.size()) return "an index that runs past its end";
  for (size_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    uint16_t entryCount = 0;
    body.ReadU32(1 + 4 * i, size);
    const CMappedView child = body.Sub(cursor, size);
    // Each child must hold its entry count and then its entries plus one child-count byte, the
    // same condition Read2Buffer requires before reading a node.
    if (size < kMinSubtreeSize || child.empty() || !child.ReadU16(2, entryCount) ||
        !child.Has(kNodeHeadSize, kEntrySize * entryCount + 1)) {
      return "an index that runs past its end";
    }
    cursor += size;
  }
  return {};
}

int CBaseDataManager::InitFiles(const char* folder, const char* idxName, const char* datName,
                                uint8_t candType) {
  // The mappings and the loaded flag are cleared first, so a failure at any step below leaves the
  // object unloaded.
  m_bLoaded = false;
  m_idx.Reset();
  m_dat.Reset();
  if (folder == nullptr) return 0;
  const std::string directory(folder);
  // The names are appended to the folder as they stand, so the folder must already end with its
  // separator.
  m_szIdxPath = directory + idxName;
  m_szDatPath = directory + datName;
  m_nCandType = candType;
  if (!Init()) return 0;
  // Only the .idx body gets the structural test of IndexProblem; the .dat file gets none here, its
  // words being bounds-checked as they are read.
  if (!CheckOrRepairAndRemap(directory, idxName, kDictVersion, m_idx, IndexProblem)) return 0;
  if (!CheckOrRepairAndRemap(directory, datName, kDictVersion, m_dat)) return 0;
  m_bLoaded = true;
  return 1;
}

CarryOpen CBaseDataManager::OpenAsIs(const std::string& folder, const char* idxName, const char* datName,
                                     CarrySet set, std::string& said) {
  m_bLoaded = false;
  const CarryOpen idx = OpenForCarry(folder + idxName, set, kDictVersion, IndexProblem, m_idx, said);
  if (idx != CarryOpen::kMapped) return idx;
  const CarryOpen dat = OpenForCarry(folder + datName, set, kDictVersion, nullptr, m_dat, said);
  // Any result of the .dat open other than kMapped is returned to the caller with the object left
  // unloaded.
  m_bLoaded = dat == CarryOpen::kMapped;
  return dat;
}

bool CBaseDataManager::MapsInstalledFiles() const {
  // The .dat file is mapped only after the .idx file.
  return m_idx.IsFileAt(m_szIdxPath) && (!m_idx.IsMapped() || m_dat.IsFileAt(m_szDatPath));
}

int CBaseDataManager::QueryData(const char* code, CandList* exact, CandList* partial) {
  if (!m_bLoaded) return 0;
  // A null code is queried as the empty string, which every node's code begins with, so an empty
  // query collects partial matches until kPartialLimit stops it.
  const std::string typed(code ? code : "");
  // Only the two-list form records the digit flag; the four-list form leaves the value of the
  // previous call.
  m_bHasDigit = CommonUtil::IsContainDigit(typed);
  CodeTableLists lists;
  lists.exact = exact;
  lists.partial = partial;
  GetWord(typed, lists);
  return 1;
}

int CBaseDataManager::QueryData(const char* code, CandList* exactSingle, CandList* exactLonger,
                                CandList* partialSingle, CandList* partialLonger) {
  if (!m_bLoaded) return 0;
  const std::string typed(code ? code : "");
  CodeTableLists lists;
  lists.fourLists = true;
  lists.exactSingle = exactSingle;
  lists.exactLonger = exactLonger;
  lists.partialSingle = partialSingle;
  lists.partialLonger = partialLonger;
  GetWord(typed, lists);
  return 1;
}

bool CBaseDataManager::GetWord(const std::string& typed, const CodeTableLists& lists) {
  std::string code;
  // The root has no node head, so its child count is at offset 0 of the body; `code` starts empty
  // and gains one key per level.
  return ForEachChild(m_idx.Body(), 0,
                      [&](const CMappedView& child) { return Read2Buffer(child, typed, code, lists); });
}

bool CBaseDataManager::Read2Buffer(const CMappedView& subtree, const std::string& typed, std::string& code,
                                   const CodeTableLists& lists) {
  uint8_t key = 0;
  uint16_t entryCount = 0;
  // The depth check bounds the recursion when a damaged file nests subtrees without end.
  if (code.size() >= kMaxCodeLength || !subtree.ReadU8(1, key) || !subtree.ReadU16(2, entryCount))
    return false;
  const size_t entriesSize = kEntrySize * entryCount;
  // The extra byte is the child count after the entries, which ForEachChild reads below.
  if (!subtree.Has(kNodeHeadSize, entriesSize + 1)) return false;  // entries and the child count
  const CMappedView entries = subtree.Sub(kNodeHeadSize, entriesSize);

  code.push_back(static_cast<char>(key));
  // The destructor pops this node's key on every return path, so siblings and the caller see
  // `code` as it was on entry.
  struct Restore {
    std::string& code;
    ~Restore() { code.pop_back(); }
  } restore{code};

  // IsMatchingComp compares only the shared prefix, so a false here means no descendant can match
  // either; returning false skips this subtree but lets the walk go on with its siblings.
  if (!IsMatchingComp(typed, code)) return false;

  const bool english = m_nCandType == MB_EN_DICT;
  if (IsFullyMatchingComp(typed, code)) {
    if (!lists.fourLists) {
      // The two-list exact branch skips a node with no entries, and both kinds of candidate go
      // into the one exact list.
      if (lists.exact != nullptr && entryCount > 0)
        ReadCand(entries, code, entryCount, lists.exact, lists.exact, 0);
    } else if (lists.exactSingle != nullptr && lists.exactLonger != nullptr) {
      ReadCand(entries, code, entryCount, lists.exactSingle, lists.exactLonger, 0);
    }
  } else if (IsPartMatchingComp(typed, code)) {
    if (!lists.fourLists) {
      // For English a node with no entries is passed over; for other types ReadCand is called and
      // simply adds nothing.
      if (lists.partial != nullptr && (!english || entryCount > 0)) {
        // Returning true stops the whole walk once the partial list is full; the check runs before
        // adding, so one node's entries can carry the list past the limit.
        if (lists.partial->size() >= kPartialLimit) return true;
        ReadCand(entries, code, entryCount, lists.partial, lists.partial, 1);
      }
    } else if (lists.partialLonger != nullptr) {
      // In the four-list form the limit counts the longer-word list alone, and partialSingle must
      // also be present for any partial candidate to be added.
      if (lists.partialLonger->size() >= kPartialLimit) return true;
      if (lists.partialSingle != nullptr) {
        ReadCand(entries, code, entryCount, lists.partialSingle, lists.partialLonger, 1);
      }
    }
  }

  // Every code below this one is longer than the typed code, so only partial
  // matches lie there; without a list for them the subtree holds nothing wanted
  // (the nine-key English lookup asks for exact matches only).
  const bool wantsPartial = lists.fourLists ? lists.partialLonger != nullptr : lists.partial != nullptr;
  // Worked: typed "ab" with exact lists only: the node "ab" is read, and its children, three or
  // more characters long, are not visited.
  if (code.size() >= typed.size() && !wantsPartial) return false;

  return ForEachChild(subtree, kNodeHeadSize + entriesSize,
                      [&](const CMappedView& child) { return Read2Buffer(child, typed, code, lists); });
}

int CBaseDataManager::ReadCand(const CMappedView& entries, const std::string& code, uint16_t entryCount,
                               CandList* single, CandList* longer, uint8_t matchFlag) {
  if (single == nullptr || longer == nullptr) return 0;
  // English candidates always go to `longer`; a caller passing one list for both gets everything
  // there.
  if (m_nCandType == MB_EN_DICT) {
    FillEnglishCandidate(entries, code, entryCount, longer, matchFlag);
  } else {
    FillWubiCandidates(entries, code, entryCount, single, longer, matchFlag);
  }
  return 1;
}

void CBaseDataManager::VisitEntries(const CMappedView& subtree, std::string& code,
                                    const EntryVisit& visit) const {
  uint8_t key = 0;
  uint16_t entryCount = 0;
  if (code.size() >= kMaxCodeLength || !subtree.ReadU8(1, key) || !subtree.ReadU16(2, entryCount)) return;
  const size_t entriesSize = kEntrySize * entryCount;
  if (!subtree.Has(kNodeHeadSize, entriesSize + 1)) return;
  const CMappedView entries = subtree.Sub(kNodeHeadSize, entriesSize);
  code.push_back(static_cast<char>(key));
  // A node's entries are handed over before any of its children, so along each path shorter codes
  // come first.
  for (size_t i = 0; i < entryCount; ++i) visit(code, entries, i);
  ForEachChild(subtree, kNodeHeadSize + entriesSize, [&](const CMappedView& child) {
    VisitEntries(child, code, visit);
    // Returning false keeps ForEachChild going through every sibling; only damage ends the loop
    // early.
    return false;
  });
  code.pop_back();
}

bool CBaseDataManager::CarryUsageCounts(const std::string& installedFolder, const std::string& freshFolder,
                                        const char* idxName, const char* datName, std::string& said) {
  return CarryWithinMemory(installedFolder, said, [&] {
    return CarryUsageCountsOf(installedFolder, freshFolder, idxName, datName, said);
  });
}

bool CBaseDataManager::CarryUsageCountsOf(const std::string& installedFolder, const std::string& freshFolder,
                                          const char* idxName, const char* datName, std::string& said) {
  CBaseDataManager installed;
  bool goesOn = true;
  // When the installed files give nothing to read, CountsToRead sets the result returned here.
  if (!CountsToRead(installed.OpenAsIs(installedFolder, idxName, datName, CarrySet::kInstalled, said),
                    goesOn))
    return goesOn;
  // The learned counts by code and word (UCS-2LE units).
  std::map<std::string, std::map<std::string, int32_t>> learned;
  std::string code;
  std::string units;
  // `code` is shared by all root children; VisitEntries restores it, so each child starts from the
  // empty code.
  ForEachChild(installed.m_idx.Body(), 0, [&](const CMappedView& child) {
    installed.VisitEntries(child, code, [&](const std::string& at, const CMappedView& entries, size_t index) {
      const CodeTableEntry entry = ReadEntry(entries, index);
      if (entry.usageFreq <= 0 || !installed.ReadWordUnits(entry.wordOffset, units) || units.empty()) return;
      int32_t& kept = learned[at][units];
      // The same code and word may appear more than once and the highest count wins: counts 3 and
      // 7 keep 7; zero or negative counts and unreadable or empty words are not recorded.
      kept = std::max(kept, entry.usageFreq);
    });
    return false;
  });
  // With nothing learned, the fresh files are never opened and the carry succeeds.
  if (learned.empty()) return true;

  CBaseDataManager fresh;
  if (fresh.OpenAsIs(freshFolder, idxName, datName, CarrySet::kNewer, said) != CarryOpen::kMapped)
    return false;
  ForEachChild(fresh.m_idx.Body(), 0, [&](const CMappedView& child) {
    fresh.VisitEntries(child, code, [&](const std::string& at, const CMappedView& entries, size_t index) {
      const auto node = learned.find(at);
      if (node == learned.end()) return;
      const CodeTableEntry entry = ReadEntry(entries, index);
      if (!fresh.ReadWordUnits(entry.wordOffset, units)) return;
      const auto it = node->second.find(units);
      // Only a learned count higher than the fresh one is written, so a fresh count is never
      // lowered.
      if (it == node->second.end() || it->second <= entry.usageFreq) return;
      // The fresh mapping is writable; the view over it is only read-only by type.
      unsigned char* usage = const_cast<unsigned char*>(entries.data()) + entry.at + 8;
      // The count is stored little-endian, lowest byte first: 300 is written as 0x2C, 0x01, 0x00,
      // 0x00 at byte 8 of the entry.
      for (int k = 0; k < 4; ++k)
        usage[k] = static_cast<unsigned char>(static_cast<uint32_t>(it->second) >> (8 * k));
    });
    return false;
  });
  // The written counts reach the disk only through this flush of the .idx mapping; the .dat file
  // is never written.
  return FlushCarriedCounts(fresh.m_idx, freshFolder + idxName, said);
}

bool CBaseDataManager::ReadEntries(const std::string& folder, const char* idxName, const char* datName,
                                   const EntryRead& visit) {
  CBaseDataManager table;
  std::string said;
  // Opened as the installed set, so the same checks apply as to the installed side of a carry.
  if (table.OpenAsIs(folder, idxName, datName, CarrySet::kInstalled, said) != CarryOpen::kMapped)
    return false;
  std::string code;
  std::string units;
  ForEachChild(table.m_idx.Body(), 0, [&](const CMappedView& child) {
    table.VisitEntries(child, code, [&](const std::string& at, const CMappedView& entries, size_t index) {
      const CodeTableEntry entry = ReadEntry(entries, index);
      // Entries with an unreadable or empty word are skipped without ending the walk.
      if (table.ReadWordUnits(entry.wordOffset, units) && !units.empty())
        visit(at, units, entry.baseFreq, entry.usageFreq);
    });
    return false;
  });
  // True even when damage cut the walk short.
  return true;
}

bool CBaseDataManager::ReadWordUnits(int32_t offset, std::string& units) const {
  units.clear();
  const CMappedView dat = m_dat.View();
  if (offset < 0) return false;
  // The word is a run of 16-bit units ending at a zero unit; each unit is copied as its two raw
  // bytes.
  for (size_t position = static_cast<size_t>(offset);; position += 2) {
    uint16_t unit = 0;
    if (!dat.ReadU16(position, unit)) return false;
    // A word whose first unit is zero reads as empty with true; every caller here skips it.
    if (unit == 0) return true;
    // Worked: the check fires when 256 units (512 bytes) are held and a 257th nonzero unit
    // follows, so a word of exactly 256 units plus its terminator is accepted.
    if (units.size() == 2 * kMaxWordUnits) return false;
    units.append(reinterpret_cast<const char*>(dat.data() + position), 2);
  }
}

void CBaseDataManager::FillWubiCandidates(const CMappedView& entries, const std::string& code,
                                          uint16_t entryCount, CandList* single, CandList* longer,
                                          uint8_t matchFlag) {
  std::string units;
  for (size_t i = 0; i < entryCount; ++i) {
    const CodeTableEntry entry = ReadEntry(entries, i);
    if (!ReadWordUnits(entry.wordOffset, units) || units.empty()) continue;

    std::unique_ptr<CCandNode> node =
        NewEntryCandidate(entries, entry, m_idx.Serial(), code, m_nCandType, matchFlag);
    CommonUtil::Ucs2LEToUtf8(units, node->m_sWord);
    // Two bytes is one UCS-2 unit, a one-character word, which goes to `single`; anything longer
    // goes to `longer`.
    AddCandidate(units.size() == 2 ? single : longer, std::move(node));
  }
}

void CBaseDataManager::FillEnglishCandidate(const CMappedView& entries, const std::string& code,
                                            uint16_t entryCount, CandList* target, uint8_t matchFlag) {
  static constexpr char kSeparator[] = "\xef\xbc\x9b";  // "；"
  CCandNode* node = nullptr;
  std::string units;
  std::string word;
  for (size_t i = 0; i < entryCount; ++i) {
    const CodeTableEntry entry = ReadEntry(entries, i);
    if (!ReadWordUnits(entry.wordOffset, units) || units.empty()) continue;

    // English makes one candidate per node: its word is the code itself, and each entry's word is
    // appended to its dictionary text.
    if (node == nullptr) {
      std::unique_ptr<CCandNode> made =
          NewEntryCandidate(entries, entry, m_idx.Serial(), code, MB_EN_DICT, matchFlag);
      made->m_sWord = code;
      node = made.get();
      AddCandidate(target, std::move(made));
    } else if (entry.baseFreq >= 1) {
      // The counts shown and the counts a pick raises must be the same entry's.
      node->m_nBaseFreq = entry.baseFreq;
      // The last entry with a base frequency of at least 1 supplies the counts and the raised
      // pointer; the first entry's remain when no later one qualifies.
      node->m_nFreq = entry.usageFreq;
      node->m_nTotalFreq = entry.Total();
      node->m_pData = const_cast<unsigned char*>(entries.data() + entry.at + 4);
    }
    // Worked: entries with words A, B, C give the text "A；B；C"; the first word gets no separator.
    if (!node->m_sDictText.empty()) node->m_sDictText += kSeparator;
    CommonUtil::Ucs2LEToUtf8(units, word);
    node->m_sDictText += word;
  }
}

int CBaseDataManager::RaiseUsage(const CCandNode* node, int32_t limit) {
  if (node == nullptr || node->m_pData == nullptr) return 0;
  // The raise object lives until return, so its permission covers the lookup and the write below.
  const CCountRaise raise;  // may map the installed files anew
  if (!raise.Allowed() || !m_bLoaded) return 0;
  const unsigned char* data = static_cast<const unsigned char*>(node->m_pData);
  const CMappedView idx = m_idx.View();
  // Only a pointer read from this very mapping is written through; a
  // candidate of files replaced since stands for the same entry of the
  // installed files, wherever that lies now.
  if (node->m_nMapSerial != m_idx.Serial() || !idx.Contains(data, 8)) data = FindInstalledEntry(*node);
  if (data == nullptr) return 0;
  const size_t offset = data - idx.data();
  // The write target is the usage count, 4 bytes past the frequency pair's start.
  const bool raised = RaiseDictionaryCount(m_idx, m_idx.Address() + offset + 4, 4, [limit](uint32_t count) {
    const auto usage = static_cast<int32_t>(count);
    // Worked: with limit 100, a count of 100 becomes 101 and a count of 101 stays 101; the count
    // is compared as signed.
    return usage > limit ? count : static_cast<uint32_t>(usage + 1);
  });
  return raised ? 1 : 0;
}

const unsigned char* CBaseDataManager::FindInstalledEntry(const CCandNode& node) {
  // Down the trie by the candidate's code, one level per character.
  CMappedView subtree;
  CMappedView parent = m_idx.Body();
  size_t countOffset = 0;
  uint16_t entryCount = 0;
  // At each level the child whose key byte equals the next character is taken; the root's child
  // count is at 0, a node's follows its head and entries.
  for (const char character : node.m_sCode) {
    const bool found = ForEachChild(parent, countOffset, [&](const CMappedView& child) {
      uint8_t key = 0;
      if (!child.ReadU8(1, key) || key != static_cast<uint8_t>(character)) return false;
      subtree = child;
      return true;
    });
    if (!found || !subtree.ReadU16(2, entryCount) ||
        !subtree.Has(kNodeHeadSize, kEntrySize * entryCount + 1)) {
      return nullptr;
    }
    parent = subtree;
    countOffset = kNodeHeadSize + kEntrySize * entryCount;
  }
  // An empty code matches no node; the loop does not run for it, so the test comes after.
  if (node.m_sCode.empty()) return nullptr;
  // The node's candidates as a query makes them: the one of the same word.
  CandList made;
  // Both kinds go into `made`, so the search covers every entry of the node.
  ReadCand(subtree.Sub(kNodeHeadSize, kEntrySize * entryCount), node.m_sCode, entryCount, &made, &made, 0);
  const unsigned char* data = nullptr;
  for (const CCandNode* candidate : made) {
    // The first candidate with the same word wins; its pointer targets the mapping, so it stays
    // valid after the candidates are freed below.
    if (data == nullptr && candidate->m_sWord == node.m_sWord)
      data = static_cast<const unsigned char*>(candidate->m_pData);
  }
  ClearVectorObject2(&made);
  return data;
}

bool CBaseDataManager::IsMatchingComp(const std::string& typed, const std::string& code) {
  // Only the shared prefix is compared, with wildcards for every type: typed "ab" against code "a"
  // passes, since a longer code below may still match.
  const size_t length = std::min(typed.size(), code.size());
  for (size_t i = 0; i < length; ++i) {
    if (!BasePositionMatches(typed, code, i, true)) return false;
  }
  return true;
}

bool CBaseDataManager::IsFullyMatchingComp(const std::string& typed, const std::string& code) {
  // Worked: typed "a?" against code "ab" is an exact match for a Wubi table but not for English,
  // where only equal bytes count.
  if (typed.size() != code.size()) return false;
  const bool wildcards = IsWildcardType(m_nCandType);
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!BasePositionMatches(typed, code, i, wildcards)) return false;
  }
  return true;
}

bool CBaseDataManager::IsPartMatchingComp(const std::string& typed, const std::string& code) {
  // The node's code must be at least as long as the typed code and begin with it, so an
  // equal-length code also passes; Read2Buffer tests exact first.
  if (code.size() < typed.size()) return false;
  const bool wildcards = IsWildcardType(m_nCandType);
  for (size_t i = 0; i < typed.size(); ++i) {
    if (!BasePositionMatches(typed, code, i, wildcards)) return false;
  }
  return true;
}
