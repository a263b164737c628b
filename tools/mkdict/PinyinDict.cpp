#include "tools/mkdict/PinyinDict.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "engine/base/PinYinServices.h"
#include "engine/pinyin/PinYinTables.h"
#include "tools/mkdict/Output.h"

namespace {

constexpr uint32_t kSingleVersion = 20001;
constexpr uint32_t kPhraseVersion = 20002;
// Frequencies are compared as signed 32-bit numbers by the engine.
constexpr int64_t kMaxFrequency = 0x7fffffff;
// The composer reads runs of at most five syllables; longer phrases still
// serve whole-input matches, up to this many characters.
constexpr size_t kMaxPhraseLength = 16;

struct Syllable {
  uint8_t initial = 0;
  uint8_t final = 0;
};

// The syllables that can stand on a line of the character table: those that
// name a character list of their own (a consonant initial with a final of the
// table, or a syllable without consonant initial). Incomplete spellings such
// as "con" share the index pair of another syllable and get no line, and the
// letters i, u, v are given their lists by the engine itself.
const std::map<std::string, Syllable>& LineSyllables() {
  static const std::map<std::string, Syllable> syllables = [] {
    std::map<std::string, Syllable> result;
    for (const char* text : g_pRankPY) {
      const std::string syllable(text);
      int initial = 0;
      size_t initialLength = 0;
      for (int i = kFirstInitialIndex; i <= kLastInitialIndex; ++i) {
        const std::string candidate(gl_vSM[i]);
        if (candidate.size() > initialLength && syllable.compare(0, candidate.size(), candidate) == 0) {
          initial = i;
          initialLength = candidate.size();
        }
      }
      const std::string rest = syllable.substr(initialLength);
      if (rest.empty()) {
        if (syllable != "i" && syllable != "u" && syllable != "v") {
          result[syllable] = Syllable{static_cast<uint8_t>(initial), kFirstFinalIndex};
        }
        continue;
      }
      for (int f = kFirstFinalIndex; f <= kLastFinalIndex; ++f) {
        if (rest == gl_vYM[f - kFirstFinalIndex]) {
          result[syllable] = Syllable{static_cast<uint8_t>(initial), static_cast<uint8_t>(f)};
        }
      }
    }
    return result;
  }();
  return syllables;
}

// Length of the UTF-8 character at the start of `text` when it is one
// well-formed character of the Basic Multilingual Plane; 0 otherwise.
size_t BmpCharacterLength(const std::string& text) {
  std::u16string units;
  if (text.empty() || !Utf8ToUcs2(text, units) || units.size() != 1) return 0;
  return text.size();
}

std::vector<std::string> SplitSpaces(const std::string& text) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; in >> part;) parts.push_back(part);
  return parts;
}

// One line of the character table being built.
struct Line {
  std::map<std::string, int64_t> counts;  // character -> best count
  std::vector<std::string> order;         // characters, best first
  std::map<std::string, uint16_t> index;  // character -> position
};

// A node of the phrase tree: children keyed by (flag, index) in index order.
struct TreeNode {
  std::string entries;
  uint16_t entryCount = 0;
  std::map<std::pair<uint8_t, uint8_t>, TreeNode> children;  // (final flag, index)
};

std::string Serialize(const TreeNode& node, uint8_t flags, uint8_t index) {
  std::string out;
  out.push_back(static_cast<char>(flags));
  out.push_back(static_cast<char>(index));
  PutU16(out, node.entryCount);
  out += node.entries;
  std::vector<std::string> children;
  for (const auto& [key, child] : node.children) children.push_back(Serialize(child, key.first, key.second));
  out.push_back(static_cast<char>(children.size()));
  for (const std::string& child : children) PutU32(out, child.size());
  for (const std::string& child : children) out += child;
  return out;
}

std::string SerializeTree(const TreeNode& root, uint32_t version) {
  std::string out("__TR__", 6);
  out.append(6, '\0');
  PutU32(out, version);
  std::vector<std::string> children;
  for (const auto& [key, child] : root.children) children.push_back(Serialize(child, key.first, key.second));
  out.push_back(static_cast<char>(children.size()));
  for (const std::string& child : children) PutU32(out, child.size());
  for (const std::string& child : children) out += child;
  return out;
}

// The node that ends the path of `syllables`: an initial node, then a final node, per syllable.
TreeNode& PathNode(TreeNode& root, const std::vector<Syllable>& syllables) {
  TreeNode* node = &root;
  for (const Syllable& syllable : syllables) {
    node = &node->children[{0, syllable.initial}];
    node = &node->children[{1, syllable.final}];
  }
  return *node;
}

// Moves the counts of a line's uncommon characters below its least common
// one, scaled down in proportion (several may meet at 0: the engine's sort is
// stable, so the line order decides between them); a common character
// counted 0 (known from phrases only) is raised to 1 to stay above them.
void RankUncommonLast(std::map<std::string, int64_t>& counts,
                      const std::function<bool(const std::string&)>& isCommon) {
  bool anyCommon = false;
  int64_t lowestCommon = kMaxFrequency;
  int64_t highestUncommon = 0;
  for (auto& [character, count] : counts) {
    if (isCommon(character)) {
      count = std::max<int64_t>(count, 1);
      anyCommon = true;
      lowestCommon = std::min(lowestCommon, count);
    } else {
      highestUncommon = std::max(highestUncommon, count);
    }
  }
  if (!anyCommon || highestUncommon < lowestCommon) return;  // nothing to move
  for (auto& [character, count] : counts) {
    if (!isCommon(character)) {
      count = static_cast<int64_t>(static_cast<long double>(count) * (lowestCommon - 1) / highestUncommon);
    }
  }
}

}  // namespace

bool SplitCharacters(const std::string& word, std::vector<std::string>& characters) {
  characters.clear();
  std::u16string units;
  if (!Utf8ToUcs2(word, units)) return false;
  for (size_t i = 0; i < word.size();) {
    const auto lead = static_cast<unsigned char>(word[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : 3;
    characters.push_back(word.substr(i, length));
    i += length;
  }
  return true;
}

int64_t ScaleWeight(int64_t weight, int64_t maxWeight, int64_t limit) {
  if (weight <= 0) return 0;
  if (maxWeight <= limit) return weight;
  return static_cast<int64_t>(static_cast<long double>(weight) * limit / maxWeight);
}

std::string NormalizeSyllable(const std::string& syllable) {
  std::string spelled = syllable;
  if (spelled == "lve" || spelled == "nve") spelled[1] = 'u';
  return LineSyllables().count(spelled) ? spelled : std::string();
}

bool ReadCharReadings(const std::string& path, std::vector<CharReading>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  bool inBody = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!inBody) {
      inBody = line == "...";
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
    if (fields.size() < 2 || BmpCharacterLength(fields[0]) == 0) continue;
    CharReading reading{fields[0], fields[1], 0};
    if (fields.size() >= 3) reading.count = std::atoll(fields[2].c_str());
    out.push_back(std::move(reading));
  }
  if (!inBody) {
    error = "cannot read " + path + ": no \"...\" line ends its header";
    return false;
  }
  return true;
}

PinyinDictFiles BuildPinyinDicts(const std::vector<CharReading>& readings,
                                 const std::vector<PhraseEntry>& phrases,
                                 const std::function<bool(const std::string&)>& isCommon) {
  PinyinDictFiles files;
  const auto& syllables = LineSyllables();
  std::map<std::string, Line> lines;  // by syllable

  int64_t maxCount = 0;
  for (const CharReading& reading : readings) maxCount = std::max(maxCount, reading.count);
  for (const CharReading& reading : readings) {
    const std::string syllable = NormalizeSyllable(reading.pinyin);
    if (syllable.empty() || BmpCharacterLength(reading.character) == 0) {
      ++files.skippedReadings;
      continue;
    }
    int64_t& count = lines[syllable].counts[reading.character];
    count = std::max(count, ScaleWeight(reading.count, maxCount, kMaxFrequency));
  }

  // Every character of a phrase must stand on its syllable's line.
  struct Phrase {
    std::vector<std::string> characters;
    std::vector<std::string> syllables;
    int64_t weight;
  };
  std::vector<Phrase> kept;
  int64_t maxWeight = 0;
  for (const PhraseEntry& entry : phrases) {
    Phrase phrase{{}, SplitSpaces(entry.pinyin), entry.weight};
    bool good = SplitCharacters(entry.word, phrase.characters) && phrase.characters.size() >= 2 &&
                phrase.characters.size() <= kMaxPhraseLength &&
                phrase.characters.size() == phrase.syllables.size();
    for (size_t i = 0; good && i < phrase.syllables.size(); ++i) {
      phrase.syllables[i] = NormalizeSyllable(phrase.syllables[i]);
      good = !phrase.syllables[i].empty();
    }
    if (!good) {
      ++files.skippedPhrases;
      continue;
    }
    for (size_t i = 0; i < phrase.characters.size(); ++i)
      lines[phrase.syllables[i]].counts.emplace(phrase.characters[i], 0);
    maxWeight = std::max(maxWeight, phrase.weight);
    kept.push_back(std::move(phrase));
  }

  // Lines: characters best first (the first is the syllable's default character).
  for (auto& [syllable, line] : lines) {
    std::vector<std::pair<std::string, int64_t>> ranked(line.counts.begin(), line.counts.end());
    std::stable_sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
      const bool commonA = !isCommon || isCommon(a.first);
      const bool commonB = !isCommon || isCommon(b.first);
      if (commonA != commonB) return commonA;
      return a.second > b.second;
    });
    // After the order is set: the counts the engine sorts by (stably) follow it.
    if (isCommon) RankUncommonLast(line.counts, isCommon);
    for (const auto& [character, count] : ranked) {
      if (line.order.size() > 0xffff) break;
      line.index[character] = static_cast<uint16_t>(line.order.size());
      line.order.push_back(character);
    }
  }

  // py.s.dat: one line per syllable, CR LF after every line.
  for (const auto& [syllable, line] : lines) {
    files.charTable += syllable + "\t";
    for (const std::string& character : line.order) files.charTable += character;
    files.charTable += "\r\n";
    ++files.syllables;
    files.characters += line.order.size();
  }

  // py.s.idx: initial node, final node, the line's characters best first.
  TreeNode singleRoot;
  for (const auto& [syllable, line] : lines) {
    TreeNode& node = PathNode(singleRoot, {syllables.at(syllable)});
    for (size_t k = 0; k < line.order.size() && k <= 0xffff; ++k) {
      PutU16(node.entries, static_cast<unsigned>(k));
      PutU16(node.entries, 0);
      PutU32(node.entries, static_cast<unsigned long>(line.counts.at(line.order[k])));
      PutU32(node.entries, 0);  // use count
      PutU16(node.entries, static_cast<unsigned>(k));
      PutU16(node.entries, 0);
      ++node.entryCount;
    }
  }
  files.singleTree = SerializeTree(singleRoot, kSingleVersion);

  // py.u.v1.idx: each phrase on the final node of its last syllable, best first.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Phrase& a, const Phrase& b) { return a.weight > b.weight; });
  TreeNode phraseRoot;
  for (const Phrase& phrase : kept) {
    std::vector<Syllable> path;
    for (const std::string& syllable : phrase.syllables) path.push_back(syllables.at(syllable));
    TreeNode& node = PathNode(phraseRoot, path);
    if (node.entryCount == 0xffff) continue;
    const int64_t weight = ScaleWeight(phrase.weight, maxWeight, kMaxFrequency);
    node.entries.push_back(static_cast<char>(phrase.characters.size()));
    PutU16(node.entries, node.entryCount);  // position key: rank within the node
    PutU16(node.entries, 0);                // use count
    PutU32(node.entries, static_cast<unsigned long>(weight));
    PutU32(node.entries, static_cast<unsigned long>(weight));
    for (size_t i = 0; i < phrase.characters.size(); ++i) {
      PutU16(node.entries, lines.at(phrase.syllables[i]).index.at(phrase.characters[i]));
    }
    ++node.entryCount;
    ++files.phrases;
  }
  files.phraseTree = SerializeTree(phraseRoot, kPhraseVersion);
  return files;
}
