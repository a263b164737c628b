// Byte layouts of the code-table and association dictionaries, as the
// engine's readers expect them.
#include "tools/mkdict/CodeTableWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "engine/lexicons/BaseDataManager.h"
#include "tools/mkdict/Output.h"

namespace {

// Written after the marker in every header this file produces.
constexpr uint32_t kVersion = 20000;
constexpr size_t kMaxCodeLength = 255;
constexpr size_t kMaxWordUnits = 256;
// Matches the 16-bit entry count that Subtree writes.
constexpr size_t kMaxEntriesPerCode = 65535;
// Matches the one-byte child count that Children writes.
constexpr size_t kMaxChildren = 255;

// Overwrites four bytes already reserved at `at`, little-endian like PutU32.
void PatchU32(std::string& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// ---- code tables ----

struct TrieNode {
  // The code byte on the edge from the parent. The root keeps 0, since only its children block is
  // written.
  unsigned char key = 0;
  std::vector<const CodeTableEntry*> entries;
  std::map<unsigned char, std::unique_ptr<TrieNode>> children;
  // INT64_MIN means no entries yet. A node reached by BuildCodeTable always has an entry somewhere
  // in its subtree, so any real subtree outranks it.
  int64_t best = INT64_MIN;  // highest base frequency in the subtree
  // Non-owning pointers to `children`, in serialization order, filled by Rank.
  std::vector<TrieNode*> ordered;
};

// Post-order: each child is ranked before its `best` is read. Example: entries of 5 and 9 with
// child bests 12 and 7 give entries 9, 5, `best` 12, and child order 12, 7.
void Rank(TrieNode& node) {
  std::stable_sort(
      node.entries.begin(), node.entries.end(),
      [](const CodeTableEntry* a, const CodeTableEntry* b) { return a->baseFreq > b->baseFreq; });
  if (!node.entries.empty()) node.best = node.entries.front()->baseFreq;
  // The map iterates by ascending key, so children with equal `best` stay in key order after the
  // stable sort.
  for (auto& [key, child] : node.children) {
    Rank(*child);
    node.best = std::max(node.best, child->best);
    node.ordered.push_back(child.get());
  }
  std::stable_sort(node.ordered.begin(), node.ordered.end(),
                   [](const TrieNode* a, const TrieNode* b) { return a->best > b->best; });
}

class CodeTableSerializer {
 public:
  CodeTableSerializer(bool baseOnFirstEntryOnly, CodeTableFiles& out)
      : m_baseOnFirst(baseOnFirstEntryOnly), m_out(out) {
    // The header goes into "dat" first, so every word offset is an absolute position that lies
    // after it.
    PutDictHeader(m_out.dat, kVersion);
  }

  // A node record is a zero byte, the key, a 16-bit entry count, 16 bytes per entry, then its
  // children block.
  std::string Subtree(const TrieNode& node) {
    ++m_out.nodes;
    std::string bytes;
    bytes.push_back(0);
    bytes.push_back(static_cast<char>(node.key));
    PutU16(bytes, static_cast<unsigned>(node.entries.size()));
    for (size_t i = 0; i < node.entries.size(); ++i) {
      const CodeTableEntry& entry = *node.entries[i];
      PutU32(bytes, WordOffset(entry.word));
      // Rank has already put the highest base frequency first, so with `m_baseOnFirst` only that
      // entry keeps its frequency.
      PutU32(bytes, static_cast<uint32_t>(m_baseOnFirst && i > 0 ? 0 : entry.baseFreq));
      PutU32(bytes, static_cast<uint32_t>(entry.usage));
      PutU16(bytes, 0);  // position key
      PutU16(bytes, 0);  // reserved
      ++m_out.entries;
    }
    bytes += Children(node);
    return bytes;
  }

  // Child count, child sizes and child subtrees.
  std::string Children(const TrieNode& node) {
    std::string bytes;
    bytes.push_back(static_cast<char>(node.ordered.size()));
    std::string subtrees;
    for (const TrieNode* child : node.ordered) {
      // A child's size is only known once its subtree is built, so subtrees are buffered. All
      // sizes come before all subtrees, letting a reader skip a child without parsing it; two
      // children of 40 and 60 bytes give the count byte, 40, 60, then 100 bytes.
      std::string subtree = Subtree(*child);
      PutU32(bytes, static_cast<uint32_t>(subtree.size()));
      subtrees += subtree;
    }
    return bytes + subtrees;
  }

 private:
  uint32_t WordOffset(const std::u16string& word) {
    // A word is stored once: later entries with the same text reuse the offset. Example: with
    // "dat" at 16 bytes, a two-unit word gets offset 16 and "dat" grows to 22 (two units plus a
    // zero terminator).
    auto [it, added] = m_words.emplace(word, static_cast<uint32_t>(m_out.dat.size()));
    if (added) {
      for (const char16_t unit : word) PutU16(m_out.dat, unit);
      PutU16(m_out.dat, 0);
    }
    return it->second;
  }

  bool m_baseOnFirst;
  CodeTableFiles& m_out;
  std::map<std::u16string, uint32_t> m_words;
};

// ---- association ----

struct PhraseNode {
  char16_t character = 0;
  // Set only on the node where a phrase ends; inner nodes on the way have no weight.
  bool hasWeight = false;
  uint16_t weight = 0;
  std::map<char16_t, std::unique_ptr<PhraseNode>> children;
};

class AssociationSerializer {
 public:
  // `base` is the file offset where `m_bytes` will land. This makes Here() return file offsets,
  // and it must equal the header-plus-tables length BuildAssociation computed.
  AssociationSerializer(size_t base, AssociationFile& out) : m_base(base), m_out(out) {}

  // Writes a first-level node and everything below it; returns its offset.
  uint32_t FirstLevel(const PhraseNode& node) {
    const uint32_t offset = Here();
    // First-level nodes are written without a sibling offset; the tables, not a chain, lead to
    // them.
    WriteNode(node, false);
    return offset;
  }

  std::string& Bytes() { return m_bytes; }

 private:
  uint32_t Here() const { return static_cast<uint32_t>(m_base + m_bytes.size()); }

  // Writes the node, then its children as a chain; returns where its
  // next-sibling offset is to be patched (0 when it has no sibling).
  size_t WriteNode(const PhraseNode& node, bool hasSibling) {
    ++m_out.nodes;
    if (node.hasWeight) ++m_out.phrases;
    const bool hasChildren = !node.children.empty();
    PutU16(m_bytes, node.character);
    m_bytes.push_back(
        static_cast<char>((hasChildren ? 1 : 0) | (hasSibling ? 2 : 0) | (node.hasWeight ? 4 : 0)));
    if (node.hasWeight) PutU16(m_bytes, node.weight);
    PutU16(m_bytes, 0);  // reserved
    // The first child follows this node directly: after the skip byte and the sibling offset.
    if (hasChildren) m_bytes.push_back(static_cast<char>(1 + (hasSibling ? 4 : 0)));
    size_t siblingAt = 0;
    if (hasSibling) {
      siblingAt = m_bytes.size();
      PutU32(m_bytes, 0);
    }
    // Holds where the previous child's sibling offset sits. It is patched with Here() when the
    // next child starts, i.e. after the previous child's whole subtree, so the sibling offset
    // lands on the next child's record.
    size_t previous = 0;
    size_t index = 0;
    for (const auto& [character, child] : node.children) {
      if (previous != 0) PatchU32(m_bytes, previous, Here());
      // Only the last child is written without a sibling, so it ends the chain.
      previous = WriteNode(*child, ++index < node.children.size());
    }
    return siblingAt;
  }

  size_t m_base;
  AssociationFile& m_out;
  std::string m_bytes;
};

}  // namespace

void PutDictHeader(std::string& out, uint32_t version) {
  // Twelve marker bytes plus the 32-bit version make the 16-byte header.
  static const char marker[12] = {'_', '_', 'T', 'R', '_', '_', 0, 0, 0, 0, 0, 0};
  out.append(marker, sizeof marker);
  PutU32(out, version);
}

bool BuildCodeTable(std::vector<CodeTableEntry> entries, bool baseOnFirstEntryOnly, CodeTableFiles& out,
                    std::string& error) {
  // Resets the counts so they describe this build only.
  out = CodeTableFiles();
  TrieNode root;
  for (const CodeTableEntry& entry : entries) {
    if (entry.code.empty() || entry.code.size() > kMaxCodeLength) {
      error = "code '" + entry.code + "' is empty or longer than 255 characters";
      return false;
    }
    if (entry.word.empty() || entry.word.size() > kMaxWordUnits) {
      error = "a word of code '" + entry.code + "' is empty or longer than 256 characters";
      return false;
    }
    TrieNode* node = &root;
    for (const char c : entry.code) {
      auto& child = node->children[static_cast<unsigned char>(c)];
      if (!child) {
        // operator[] has already inserted the new key, so the size includes it: with 255 existing
        // keys, the 256th distinct key makes 256 and fails.
        if (node->children.size() > kMaxChildren) {
          error = "more than 255 different characters follow one code prefix";
          return false;
        }
        child = std::make_unique<TrieNode>();
        child->key = static_cast<unsigned char>(c);
      }
      node = child.get();
    }
    if (node->entries.size() == kMaxEntriesPerCode) {
      error = "code '" + entry.code + "' has more than 65535 words";
      return false;
    }
    // Points into the by-value `entries` parameter, which outlives the trie only until this
    // function returns.
    node->entries.push_back(&entry);
  }
  // Must precede serialization, since Children walks `ordered`.
  Rank(root);
  CodeTableSerializer serializer(baseOnFirstEntryOnly, out);
  PutDictHeader(out.idx, kVersion);
  // The root has no node record: the index is its header followed directly by the root's children
  // block.
  out.idx += serializer.Children(root);
  if (out.idx.size() > INT32_MAX || out.dat.size() > INT32_MAX) {
    error = "the dictionary is larger than 2 GiB";
    return false;
  }
  return true;
}

bool ReadCodeTable(const std::string& folder, const char* idxName, const char* datName,
                   std::vector<CodeTableEntry>& entries, std::string& error) {
  entries.clear();
  const std::string dir = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  const bool read = CBaseDataManager::ReadEntries(
      dir, idxName, datName,
      [&](const std::string& code, const std::string& units, int32_t baseFreq, int32_t usage) {
        CodeTableEntry entry{code, {}, baseFreq, usage};
        // Pairs of bytes form little-endian 16-bit units; the loop bound leaves out a final
        // unpaired byte.
        for (size_t i = 0; i + 1 < units.size(); i += 2) {
          entry.word.push_back(static_cast<char16_t>(static_cast<unsigned char>(units[i]) |
                                                     static_cast<unsigned char>(units[i + 1]) << 8));
        }
        entries.push_back(std::move(entry));
      });
  if (!read) error = "cannot read " + dir + idxName + " and " + datName + " as a code table";
  return read;
}

bool BuildAssociation(const std::vector<AssociationPhrase>& phrases, AssociationFile& out,
                      std::string& error) {
  out = AssociationFile();
  PhraseNode root;
  for (const AssociationPhrase& phrase : phrases) {
    // Counts 16-bit units, so a text of fewer than two units never enters the tree.
    if (phrase.text.size() < 2) continue;  // a single character is never offered
    PhraseNode* node = &root;
    for (const char16_t c : phrase.text) {
      auto& child = node->children[c];
      if (!child) {
        child = std::make_unique<PhraseNode>();
        child->character = c;
      }
      node = child.get();
    }
    node->weight = node->hasWeight ? std::max(node->weight, phrase.weight) : phrase.weight;
    node->hasWeight = true;
  }
  if (root.children.empty()) {
    error = "no phrase of two or more characters";
    return false;
  }

  // First characters grouped by their low byte, then by their high byte.
  std::map<unsigned, std::vector<const PhraseNode*>> byLowByte;
  // Example: U+4E2D goes into the group with low byte 0x2D and is later written with high byte
  // 0x4E.
  for (const auto& [character, node] : root.children) byLowByte[character & 0xff].push_back(node.get());

  // The header of 16 bytes, the reserved word and the group count make 24, followed by 5 bytes per
  // group. Each table is a 32-bit count plus 5 bytes per node; two groups of 3 and 1 nodes give
  // tablesStart 34 and nodesStart 34 + 19 + 9 = 62.
  const size_t tablesStart = 24 + 5 * byLowByte.size();
  size_t nodesStart = tablesStart;
  for (const auto& [low, nodes] : byLowByte) nodesStart += 4 + 5 * nodes.size();

  // The tables come before the nodes in the file, so the node base is computed from counts alone
  // before any node is written.
  AssociationSerializer serializer(nodesStart, out);
  std::string tables;
  std::string firstLevel;
  // Both maps iterate in ascending order, so groups are in ascending low byte and nodes within a
  // group in ascending character, hence ascending high byte.
  for (const auto& [low, nodes] : byLowByte) {
    firstLevel.push_back(static_cast<char>(low));
    PutU32(firstLevel, static_cast<uint32_t>(tablesStart + tables.size()));
    PutU32(tables, static_cast<uint32_t>(nodes.size()));
    for (const PhraseNode* node : nodes) {
      tables.push_back(static_cast<char>(node->character >> 8));
      PutU32(tables, serializer.FirstLevel(*node));
    }
  }

  // The pieces are appended in the order the offsets above assumed.
  PutDictHeader(out.bytes, kVersion);
  PutU32(out.bytes, 0);  // reserved
  PutU32(out.bytes, static_cast<uint32_t>(byLowByte.size()));
  out.bytes += firstLevel;
  out.bytes += tables;
  out.bytes += serializer.Bytes();
  if (out.bytes.size() > INT32_MAX) {
    error = "the association dictionary is larger than 2 GiB";
    return false;
  }
  return true;
}

bool ReadTextFile(const std::string& path, std::string& content, std::string& error) {
  content.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return false;
  }
  char buffer[1 << 16];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno.
  const int savedErrno = errno;
  std::fclose(file);
  if (failed) {
    error = "cannot read " + path + ": " + std::strerror(savedErrno);
    return false;
  }
  return true;
}

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // Empty fields are kept: "a\t\tb" gives three fields, and an empty line gives one empty field.
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

bool ForEachTextLine(const std::string& content, size_t start, size_t firstLine,
                     const std::function<bool(const std::string& line, size_t number)>& take) {
  size_t number = firstLine;
  // The number advances for every line, skipped ones included, so it matches the file's line
  // numbers.
  for (size_t at = start; at < content.size(); ++number) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    at = end + 1;
    // Accepts CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (!take(line, number)) return false;
  }
  return true;
}

bool ParseWeight(const std::string& field, double& weight) {
  char* rest = nullptr;
  weight = std::strtod(field.c_str(), &rest);
  // Rejects an empty field, trailing text, negatives and infinity; NaN fails `weight >= 0` as
  // well.
  return !field.empty() && *rest == '\0' && weight >= 0 && !std::isinf(weight);
}

bool WriteOutput(const std::string& dir, const std::string& name, const std::string& bytes,
                 std::string& error) {
  // Joins with exactly one slash.
  const std::string path = dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
  if (!WriteFileAtomic(path, bytes, error)) return false;
  std::printf("wrote %s (%zu bytes)\n", path.c_str(), bytes.size());
  return true;
}
