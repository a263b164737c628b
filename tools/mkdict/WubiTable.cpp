#include "tools/mkdict/WubiTable.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/base/CandNode.h"
#include "tools/mkdict/Output.h"

namespace {

// Base frequencies are signed 32-bit and have the learnt count added to them,
// so the source weights (some above 4e9) are compressed above a knee, keeping
// their order.
constexpr double kWeightLimit = 2'000'000'000.0;
constexpr double kWeightKnee = 16'777'216.0;

constexpr size_t kFullCodeLength = 4;
// Picks that bring a word to the front of its code.
constexpr int32_t kPicksToLead = 2;

int32_t ScaleWeight(double weight, double maxWeight) {
  if (maxWeight <= kWeightLimit || weight <= kWeightKnee) return static_cast<int32_t>(std::llround(weight));
  const double factor = (maxWeight - kWeightKnee) / (kWeightLimit - kWeightKnee);
  return static_cast<int32_t>(std::llround(kWeightKnee + (weight - kWeightKnee) / factor));
}

bool IsCode(const std::string& code) {
  if (code.empty()) return false;
  for (const char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

bool ReadWubiSource(const std::string& path, WubiSource& source, std::string& error) {
  std::string content;
  if (!ReadTextFile(path, content, error)) return false;
  // Data starts after the YAML header's closing "..." line, when there is one.
  size_t start = 0;
  if (content.rfind("...\n", 0) == 0) {
    start = 4;
  } else if (const size_t end = content.find("\n...\n"); end != std::string::npos) {
    start = end + 5;
  }
  const size_t firstLine =
      1 + static_cast<size_t>(std::count(content.begin(), content.begin() + start, '\n'));

  double maxWeight = 0;
  const bool read = ForEachTextLine(content, start, firstLine, [&](const std::string& line, size_t number) {
    const std::vector<std::string> fields = SplitTabs(line);
    const std::string where = path + ":" + std::to_string(number);
    if (fields.size() < 2 || fields[0].empty() || !IsCode(fields[1])) {
      error = where + ": expected text<TAB>code of letters a-z[<TAB>weight]";
      return false;
    }
    double weight = 0;
    if (fields.size() >= 3 && !fields[2].empty() && !ParseWeight(fields[2], weight)) {
      error = where + ": bad weight '" + fields[2] + "'";
      return false;
    }
    std::u16string word;
    if (!Utf8ToUcs2(fields[0], word)) {
      ++source.droppedOutsideBmp;  // a character beyond 16 bits, or not UTF-8
      return true;
    }
    auto [it, added] = source.weights.emplace(std::make_pair(fields[1], word), weight);
    if (added) {
      source.entries.push_back({fields[1], word, 0});
    } else {
      it->second = std::max(it->second, weight);
    }
    maxWeight = std::max(maxWeight, weight);
    return true;
  });
  if (!read) return false;
  if (source.entries.empty()) {
    error = path + ": no Wubi entries found";
    return false;
  }
  std::vector<std::string> words;
  words.reserve(source.entries.size());
  for (CodeTableEntry& entry : source.entries) {
    entry.baseFreq = ScaleWeight(source.weights.at({entry.code, entry.word}), maxWeight);
    words.push_back(Ucs2ToUtf8(entry.word));
  }
  return source.filter.ClassifyWords(words, error);
}

size_t PutVariantsLast(const WubiSource& source, std::vector<CodeTableEntry>& entries) {
  const auto isVariant = [&](const CodeTableEntry& entry) {
    if (entry.word.size() != 1) return false;
    const std::string character = Ucs2ToUtf8(entry.word);
    return IsChineseCharacter(character) && !source.filter.InGb2312(character);
  };
  std::vector<int32_t> ranks;
  for (const CodeTableEntry& entry : entries) {
    if (isVariant(entry)) ranks.push_back(entry.baseFreq);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  const auto lift = static_cast<int32_t>(ranks.size());
  size_t lowered = 0;
  for (CodeTableEntry& entry : entries) {
    if (isVariant(entry)) {
      entry.baseFreq =
          static_cast<int32_t>(std::lower_bound(ranks.begin(), ranks.end(), entry.baseFreq) - ranks.begin());
      ++lowered;
    } else {
      entry.baseFreq += lift;
    }
  }
  return lowered;
}

namespace {

// One code's words as the engine compares them, in the order the table lists
// them, which is also their order in the file wherever the engine's keys tie.
class CodeList {
 public:
  struct Word {
    std::string text;  // UTF-8, whose byte length the engine compares
    int32_t total = 0;
    int32_t use = 0;
  };

  explicit CodeList(std::vector<Word> words) : words_(std::move(words)) {}

  size_t size() const { return words_.size(); }
  int32_t use(size_t i) const { return words_[i].use; }
  void set_use(size_t i, int32_t use) { words_[i].use = use; }

  // True when the engine lists word `i`, picked `picksI` times, before word
  // `j`, picked `picksJ` times.
  bool Before(size_t i, int32_t picksI, size_t j, int32_t picksJ) const {
    Fill(a_, i, picksI);
    Fill(b_, j, picksJ);
    return MatchWuBiCandNodeOrder(&a_, &b_) || (!MatchWuBiCandNodeOrder(&b_, &a_) && i < j);
  }

  // True when word `i` leads the list after the given (word, picks) pairs.
  bool Leads(size_t i, const std::vector<std::pair<size_t, int32_t>>& picks) const {
    const auto picksOf = [&](size_t k) {
      int32_t count = 0;
      for (const auto& [word, times] : picks) count += word == k ? times : 0;
      return count;
    };
    for (size_t k = 0; k < size(); ++k) {
      if (k != i && !Before(i, picksOf(i), k, picksOf(k))) return false;
    }
    return true;
  }

  // Words other than the first that two picks do not bring to the front.
  size_t TwoPicksBehind() const {
    size_t behind = 0;
    for (size_t j = 1; j < size(); ++j) behind += Leads(j, {{j, kPicksToLead}}) ? 0 : 1;
    return behind;
  }

  // Words shorter than the first that, picked twice to the front, one pick of
  // the first word does not put back after it.
  size_t NotTakenBack() const {
    size_t notBack = 0;
    for (size_t j = 1; j < size(); ++j) {
      if (words_[j].text.size() >= words_[0].text.size() || !Leads(j, {{j, kPicksToLead}})) continue;
      notBack += Leads(0, {{j, kPicksToLead}, {0, 1}}) ? 0 : 1;
    }
    return notBack;
  }

 private:
  void Fill(CCandNode& node, size_t i, int32_t picks) const {
    node.m_sWord = words_[i].text;
    node.m_nFreq = words_[i].use + picks;
    node.m_nTotalFreq = words_[i].total + picks;
  }

  std::vector<Word> words_;
  mutable CCandNode a_;  // scratch nodes for the engine's comparator
  mutable CCandNode b_;
};

}  // namespace

SeedCounts SeedSourceOrder(const WubiSource& source, std::vector<CodeTableEntry>& entries) {
  std::map<std::string, std::vector<size_t>> byCode;
  for (size_t i = 0; i < entries.size(); ++i) byCode[entries[i].code].push_back(i);

  SeedCounts counts;
  std::vector<CodeTableEntry> ordered;
  for (const auto& [code, positions] : byCode) {
    // The GB2312 entries by weight, then the rest by weight; the shorter word
    // first where the weights are equal, as the engine would put it anyway.
    ordered.clear();
    for (const size_t position : positions) ordered.push_back(std::move(entries[position]));
    const auto keyOf = [&](const CodeTableEntry& entry) {
      return std::make_tuple(!source.filter.IsGb2312Text(Ucs2ToUtf8(entry.word)),
                             -source.weights.at({entry.code, entry.word}), entry.word.size());
    };
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const CodeTableEntry& a, const CodeTableEntry& b) { return keyOf(a) < keyOf(b); });

    std::vector<CodeList::Word> words;
    for (const CodeTableEntry& entry : ordered) words.push_back({Ucs2ToUtf8(entry.word), entry.baseFreq, 0});
    CodeList list(std::move(words));
    // Going up: one use more than the next word wherever the engine would put
    // the next word first at equal use.
    for (size_t i = list.size(); i-- > 1;) {
      list.set_use(i - 1, list.use(i));
      if (!list.Before(i - 1, 0, i, 0)) list.set_use(i - 1, list.use(i) + 1);
    }
    if (list.size() > 1) {
      const size_t behind = list.TwoPicksBehind();
      const size_t notBack = list.NotTakenBack();
      list.set_use(0, list.use(0) + 1);
      if (list.TwoPicksBehind() > behind || list.NotTakenBack() >= notBack) list.set_use(0, list.use(0) - 1);
    }

    bool seeded = false;
    for (size_t i = 0; i < ordered.size(); ++i) {
      const int32_t use = list.use(i);
      if (use == 0) continue;
      seeded = true;
      ++counts.entries;
      counts.highest = std::max(counts.highest, use);
      ordered[i].usage = use;
      ordered[i].baseFreq -= std::min(ordered[i].baseFreq, use);
    }
    counts.codes += seeded ? 1 : 0;
    counts.twoPicksBehind += list.TwoPicksBehind();
    counts.notTakenBack += list.NotTakenBack();
    for (size_t i = 0; i < positions.size(); ++i) entries[positions[i]] = std::move(ordered[i]);
  }
  return counts;
}

WubiListStats MeasureWubiLists(const std::vector<CodeTableEntry>& built, const WubiSource& source) {
  const SimplifiedFilter& filter = source.filter;
  std::map<std::string, std::vector<const CodeTableEntry*>> byCode;
  for (const CodeTableEntry& entry : built) byCode[entry.code].push_back(&entry);
  // The source's weight of an entry; negative when the source does not have it.
  const auto weightOf = [&](const CodeTableEntry& entry) {
    const auto found = source.weights.find({entry.code, entry.word});
    return found == source.weights.end() ? -1.0 : found->second;
  };

  WubiListStats stats;
  stats.codes = byCode.size();
  for (const auto& [code, entries] : byCode) {
    std::vector<std::unique_ptr<CCandNode>> nodes;
    std::vector<const CCandNode*> ordered;
    bool hasCommon = false;
    double topWeight = -1;  // of the GB2312 entries
    for (size_t i = 0; i < entries.size(); ++i) {
      auto node = std::make_unique<CCandNode>();
      node->m_sWord = Ucs2ToUtf8(entries[i]->word);
      node->m_nBaseFreq = entries[i]->baseFreq;
      node->m_nFreq = entries[i]->usage;
      node->m_nTotalFreq = entries[i]->baseFreq + entries[i]->usage;
      node->m_nID = static_cast<int32_t>(i);
      hasCommon = hasCommon || !filter.HoldsUncommon(node->m_sWord);
      if (filter.IsGb2312Text(node->m_sWord)) topWeight = std::max(topWeight, weightOf(*entries[i]));
      ordered.push_back(node.get());
      nodes.push_back(std::move(node));
    }
    std::stable_sort(ordered.begin(), ordered.end(), MatchWuBiCandNodeOrder);
    const std::string& first = ordered.front()->m_sWord;
    const bool uncommonFirst = filter.HoldsUncommon(first);
    if (hasCommon && uncommonFirst) stats.uncommonFirst.push_back(code + " " + first);
    if (code.size() < kFullCodeLength) {
      ++stats.shortCodes;
      if (uncommonFirst) ++stats.shortUncommonFirst;
    }

    if (topWeight < 0) continue;  // no GB2312 entry
    const auto gb2312Weight = [&](const CCandNode* node) {
      return filter.IsGb2312Text(node->m_sWord) ? weightOf(*entries[static_cast<size_t>(node->m_nID)]) : -1.0;
    };
    if (gb2312Weight(ordered.front()) < topWeight) stats.notLedByWeight.push_back(code + " " + first);
    double last = topWeight;
    for (const CCandNode* node : ordered) {
      const double weight = gb2312Weight(node);
      if (weight < 0) continue;
      if (weight > last) {
        ++stats.outOfWeightOrder;
        break;
      }
      last = weight;
    }
  }
  return stats;
}
