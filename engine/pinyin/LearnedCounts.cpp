// Use counts carried between two sets of pinyin dictionaries. Each set is
// read with its own text table, parsed here rather than through the
// process's character table, which holds at most the set the engine runs on.
#include "engine/pinyin/LearnedCounts.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/CarryCounts.h"
#include "engine/pinyin/BasePinYinManager.h"
#include "engine/pinyin/PinYinDataManager.h"
#include "engine/pinyin/PinYinRecords.h"
#include "engine/pinyin/PinYinSingleManager.h"
#include "engine/pinyin/SingleWordManager.h"

namespace {

// The characters of each syllable of one "py.s.dat", by index pair; the first
// line of a pair wins, as in the engine's own table.
class TextTable {
 public:
  // Reads the table mapped as `file` (absent or damaged: none).
  void Load(const CMappedView& file) {
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), file.size());
    size_t start = 0;
    for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
      const std::string_view line(bytes.data() + start, end - start);
      start = end + 2;
      const size_t tab = line.find('\t');
      if (tab == std::string_view::npos || tab == 0 || tab > 6) continue;
      const std::string pinyin(line.substr(0, tab));
      CSinglePYInfo syllable;
      syllable.Init(pinyin.c_str());
      if (syllable.GetSMIndex() == 0) continue;
      const uint32_t pair = Pair(syllable.GetSMIndex(), syllable.GetYMIndex());
      if (m_lines.count(pair) != 0) continue;
      auto characters = std::make_unique<CPinYinWordList>();
      characters->Init(std::string(line.substr(tab + 1)));
      m_lines.emplace(pair, std::move(characters));
    }
  }

  // The text of character `index` of the syllable `element`, or null.
  const std::string* Character(const CErgodicPinYin& element, uint16_t index) const {
    const auto it = m_lines.find(Pair(element.m_nSMIndex, element.m_nYMIndex));
    if (it == m_lines.end()) return nullptr;
    const CSingleWordInfo* character = it->second->GetSingleWordInfoOfIndex(index);
    return character ? &character->GetWordString() : nullptr;
  }

 private:
  static uint32_t Pair(uint32_t initial, uint32_t final) { return ((initial & 0xff) << 8) | (final & 0xff); }
  std::unordered_map<uint32_t, std::unique_ptr<CPinYinWordList>> m_lines;
};

// The two kinds of tree entry and where their use counts sit.
enum class Kind { kSingle, kPhrase };

// Walks a tree body and hands every entry to `visit` with the path of its
// node and its offset in the body.
class TreeWalker : public CBasePinYinManager {
 public:
  template <typename Visit>
  static void Walk(const CMappedView& body, Kind kind, Visit&& visit) {
    ErgodicPath path;
    ForEachChild(body, 0, body.size(),
                 [&](const PinYinTreeExtent& child) { Node(body, child, kind, path, visit, 0); });
  }

  // The syllables of an entry's node, the first part of its key.
  static std::string PathCode(const ErgodicPath& path) { return IndexCode(path); }

  // The text of an entry, the second part of its key; empty when the entry
  // has no text in `table`.
  static std::string Text(const CMappedView& body, size_t at, Kind kind, const ErgodicPath& path,
                          const TextTable& table) {
    if (kind == Kind::kSingle) {
      uint16_t index = 0;
      if (path.empty() || !body.ReadU16(at, index)) return {};
      const std::string* character = table.Character(path[0], index);
      return character ? *character : std::string();
    }
    uint8_t n = 0;
    if (!body.ReadU8(at, n) || n == 0 || n > path.size()) return {};
    std::string text;
    for (size_t i = 0; i < n; ++i) {
      uint16_t index = 0;
      body.ReadU16(at + kPhraseEntryHead + 2 * i, index);
      const std::string* character = table.Character(path[i], index);
      if (character == nullptr) return {};
      text += *character;
    }
    return text;
  }

 private:
  template <typename Visit>
  static void Node(const CMappedView& body, const PinYinTreeExtent& extent, Kind kind, ErgodicPath& path,
                   Visit& visit, size_t depth) {
    PinYinTreeNode node;
    PathUndo undo;
    if (depth > kMaxTreeDepth || !ReadNode(body, extent, node) || !EnterPath(path, node, undo)) return;
    size_t entriesEnd = 0;
    const bool whole =
        kind == Kind::kSingle ? SingleEntriesEnd(node, entriesEnd) : PhraseEntriesEnd(body, node, entriesEnd);
    if (whole) {
      size_t at = node.EntriesOffset();
      for (uint16_t k = 0; k < node.entryCount; ++k) {
        visit(static_cast<const ErgodicPath&>(path), at);
        uint8_t n = 0;
        body.ReadU8(at, n);
        at += kind == Kind::kSingle ? kSingleEntrySize : kPhraseEntryHead + 2 * static_cast<size_t>(n);
      }
      ForEachChild(body, entriesEnd, node.end,
                   [&](const PinYinTreeExtent& child) { Node(body, child, kind, path, visit, depth + 1); });
    }
    LeavePath(path, undo);
  }
};

struct DictionaryKind {
  const char* name;
  uint32_t version;
  Kind kind;
};

// The characters that the entries of both dictionaries index.
constexpr char kTextTableName[] = "py.s.dat";

const DictionaryKind kDictionaries[] = {
    {kSingleDictName, kSingleDictVersion, Kind::kSingle},
    {kPhraseDictName, kPhraseDictVersion, Kind::kPhrase},
};

uint32_t ReadCount(const CMappedView& body, size_t at, Kind kind) {
  uint32_t count = 0;
  if (kind == Kind::kSingle) {
    body.ReadU32(at + 8, count);
  } else {
    uint16_t narrow = 0;
    body.ReadU16(at + 3, narrow);
    count = narrow;
  }
  return count;
}

void WriteCount(unsigned char* body, size_t at, Kind kind, uint32_t count) {
  if (kind == Kind::kSingle) {
    StoreTreeU32(body + at + 8, count);
  } else {
    StoreTreeU16(body + at + 3, static_cast<uint16_t>(std::min<uint32_t>(count, 0xffff)));
  }
}

// The text tables that spell the entries of both sets: without them no
// entry is found again.
struct TextTables {
  TextTable installed;
  TextTable newer;
};

// Reads the text tables of both sets: kMapped (an installed table that is
// not there spells nothing), kBlocked with `said` telling why, or kWithout
// when the installed one cannot be read for good, so that no pinyin count
// can be found to carry.
CarryOpen LoadTextTables(const std::string& installedFolder, const std::string& freshFolder,
                         TextTables& tables, std::string& said) {
  CMappedFile installed;
  const CarryOpen open =
      OpenForCarry(installedFolder + kTextTableName, CarrySet::kInstalled, 0, nullptr, installed, said,
                   std::string(kSingleDictName) + " and " + kPhraseDictName);
  if (open == CarryOpen::kBlocked || open == CarryOpen::kWithout) return open;
  // A text table that is not there spells nothing, and nothing is found.
  if (open == CarryOpen::kMapped) tables.installed.Load(installed.View());
  CMappedFile newer;
  if (OpenForCarry(freshFolder + kTextTableName, CarrySet::kNewer, 0, nullptr, newer, said) !=
      CarryOpen::kMapped) {
    return CarryOpen::kBlocked;
  }
  tables.newer.Load(newer.View());
  return CarryOpen::kMapped;
}

bool Carry(const std::string& installedFolder, const std::string& freshFolder, std::string& said) {
  TextTables tables;
  bool tablesLoaded = false;
  for (const DictionaryKind& dictionary : kDictionaries) {
    CMappedFile installed;
    bool goesOn = true;
    if (!CountsToRead(OpenForCarry(installedFolder + dictionary.name, CarrySet::kInstalled,
                                   dictionary.version, nullptr, installed, said),
                      goesOn)) {
      if (!goesOn) return false;
      continue;
    }
    if (!tablesLoaded) {
      switch (LoadTextTables(installedFolder, freshFolder, tables, said)) {
        case CarryOpen::kMapped:
        case CarryOpen::kNothing:
          break;
        case CarryOpen::kBlocked:
          return false;
        case CarryOpen::kWithout:
          return true;
      }
      tablesLoaded = true;
    }
    // The learned counts of the installed file, by syllables and text.
    std::unordered_map<std::string, std::unordered_map<std::string, uint32_t>> learned;
    const CMappedView oldBody = installed.Body();
    TreeWalker::Walk(oldBody, dictionary.kind, [&](const ErgodicPath& path, size_t at) {
      const uint32_t count = ReadCount(oldBody, at, dictionary.kind);
      if (count == 0) return;
      std::string text = TreeWalker::Text(oldBody, at, dictionary.kind, path, tables.installed);
      if (text.empty()) return;
      uint32_t& kept = learned[TreeWalker::PathCode(path)][std::move(text)];
      kept = std::max(kept, count);
    });
    if (learned.empty()) continue;

    CMappedFile fresh;
    const std::string freshPath = freshFolder + dictionary.name;
    if (OpenForCarry(freshPath, CarrySet::kNewer, dictionary.version, nullptr, fresh, said) !=
        CarryOpen::kMapped) {
      return false;
    }
    const CMappedView newBody = fresh.Body();
    unsigned char* writable = fresh.Address() + kDictHeaderSize;
    TreeWalker::Walk(newBody, dictionary.kind, [&](const ErgodicPath& path, size_t at) {
      // Most nodes hold nothing learned: their entries are not spelled.
      const auto node = learned.find(TreeWalker::PathCode(path));
      if (node == learned.end()) return;
      const auto it = node->second.find(TreeWalker::Text(newBody, at, dictionary.kind, path, tables.newer));
      if (it != node->second.end() && it->second > ReadCount(newBody, at, dictionary.kind)) {
        WriteCount(writable, at, dictionary.kind, it->second);
      }
    });
    if (!FlushCarriedCounts(fresh, freshPath, said)) return false;
  }
  return true;
}

}  // namespace

bool CarryPinYinCounts(const std::string& installedFolder, const std::string& freshFolder,
                       std::string& said) {
  return CarryWithinMemory(installedFolder, said, [&] { return Carry(installedFolder, freshFolder, said); });
}
