// Use counts carried between two sets of pinyin dictionaries. Each set is
// read with its own text table, parsed here rather than through the
// process's character table, which holds at most the set the engine runs on.
#include "engine/pinyin/LearnedCounts.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/lexicons/BaseDataManager.h"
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

// Maps one dictionary file, writable where it may be written, as it is: a
// damaged file here is not installed again, it simply carries nothing.
class DictionaryFile : public CBaseTable {
 public:
  // False when the file cannot be used; `blocked` then tells when it is
  // there whole but could not be mapped (CarryBlockedBy). A `version` of 0
  // takes a file without a header (the text table).
  bool Open(const std::string& path, uint32_t version, std::string& blocked) {
    m_path = path;
    blocked.clear();
    // A failed mapping leaves the system's reason in errno.
    errno = 0;
    if (!MapFile(path, m_file)) {
      blocked = CarryBlockedBy(path, errno);
      return false;
    }
    return version == 0 || IsHeaderMatching(m_file.View(), version);
  }
  bool IsWritable() const { return m_file.IsWritable(); }
  CMappedView View() const { return m_file.View(); }
  CMappedView Body() const { return m_file.Body(); }
  unsigned char* WritableBody() const { return m_file.Address() + kDictHeaderSize; }
  bool Flush(std::string& error) const { return FlushCarriedCounts(m_file, m_path, error); }

 private:
  CMappedFile m_file;
  std::string m_path;
};

bool Carry(const std::string& installedFolder, const std::string& freshFolder, std::string& error) {
  TextTable oldTable;
  TextTable newTable;
  bool tablesLoaded = false;
  std::string blocked;
  for (const DictionaryKind& dictionary : kDictionaries) {
    DictionaryFile installed;
    if (!installed.Open(installedFolder + dictionary.name, dictionary.version, blocked)) {
      if (blocked.empty()) continue;
      error = blocked;
      return false;
    }
    // The learned counts of the installed file, by syllables and text.
    std::unordered_map<std::string, std::unordered_map<std::string, uint32_t>> learned;
    const CMappedView oldBody = installed.Body();
    if (!tablesLoaded) {
      // Without the texts no entry is found again: a table that is there but
      // cannot be read now keeps the newer set out as a count file does.
      DictionaryFile oldText;
      if (oldText.Open(installedFolder + "py.s.dat", 0, blocked)) {
        oldTable.Load(oldText.View());
      } else if (!blocked.empty()) {
        error = blocked;
        return false;
      }
      DictionaryFile newText;
      if (!newText.Open(freshFolder + "py.s.dat", 0, blocked)) {
        error = blocked.empty() ? "cannot carry the learned use counts into " + freshFolder + "py.s.dat"
                                : blocked;
        return false;
      }
      newTable.Load(newText.View());
      tablesLoaded = true;
    }
    TreeWalker::Walk(oldBody, dictionary.kind, [&](const ErgodicPath& path, size_t at) {
      const uint32_t count = ReadCount(oldBody, at, dictionary.kind);
      if (count == 0) return;
      std::string text = TreeWalker::Text(oldBody, at, dictionary.kind, path, oldTable);
      if (text.empty()) return;
      uint32_t& kept = learned[TreeWalker::PathCode(path)][std::move(text)];
      kept = std::max(kept, count);
    });
    if (learned.empty()) continue;

    DictionaryFile fresh;
    const std::string freshPath = freshFolder + dictionary.name;
    if (!fresh.Open(freshPath, dictionary.version, blocked) || !fresh.IsWritable()) {
      error = blocked.empty() ? "cannot carry the learned use counts into " + freshPath : blocked;
      return false;
    }
    const CMappedView newBody = fresh.Body();
    unsigned char* writable = fresh.WritableBody();
    TreeWalker::Walk(newBody, dictionary.kind, [&](const ErgodicPath& path, size_t at) {
      // Most nodes hold nothing learned: their entries are not spelled.
      const auto node = learned.find(TreeWalker::PathCode(path));
      if (node == learned.end()) return;
      const auto it = node->second.find(TreeWalker::Text(newBody, at, dictionary.kind, path, newTable));
      if (it != node->second.end() && it->second > ReadCount(newBody, at, dictionary.kind)) {
        WriteCount(writable, at, dictionary.kind, it->second);
      }
    });
    if (!fresh.Flush(error)) return false;
  }
  return true;
}

}  // namespace

bool CarryPinYinCounts(const std::string& installedFolder, const std::string& freshFolder,
                       std::string& error) {
  return CarryWithinMemory(installedFolder, error,
                           [&] { return Carry(installedFolder, freshFolder, error); });
}
