#include "tools/mkdict/WubiTable.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "engine/base/CandNode.h"
#include "tools/mkdict/Output.h"

namespace {

// Base frequencies are signed 32-bit and have the learnt count added to them,
// so the source weights (some above 4e9) are compressed above a knee, keeping
// their order.
constexpr double kWeightLimit = 2'000'000'000.0;
constexpr double kWeightKnee = 16'777'216.0;

// A phrase the source uses this many times as much as a character of its
// code is the one a typist of that code means.
constexpr double kFrequentPhraseFactor = 100.0;
constexpr size_t kFullCodeLength = 4;
// The use a far more used phrase starts with: one pick of a character ties it
// again, and the shorter word wins the tie.
constexpr int32_t kFrequentPhraseUse = 1;

bool FarMoreUsed(double phraseWeight, double characterWeight) {
  return phraseWeight > 0 && phraseWeight >= kFrequentPhraseFactor * characterWeight;
}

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

size_t PutFrequentPhrasesFirst(const WubiSource& source, std::vector<CodeTableEntry>& entries) {
  // The source's weight of the most used character of each code.
  std::map<std::string, double> characterWeight;
  for (const CodeTableEntry& entry : entries) {
    if (entry.word.size() != 1) continue;
    const double weight = source.weights.at({entry.code, entry.word});
    const auto [it, added] = characterWeight.emplace(entry.code, weight);
    if (!added) it->second = std::max(it->second, weight);
  }
  std::set<std::string> codes;
  for (CodeTableEntry& entry : entries) {
    const auto character = characterWeight.find(entry.code);
    if (entry.word.size() < 2 || character == characterWeight.end() ||
        !FarMoreUsed(source.weights.at({entry.code, entry.word}), character->second)) {
      continue;
    }
    entry.usage = kFrequentPhraseUse;
    entry.baseFreq -= std::min(entry.baseFreq, kFrequentPhraseUse);
    codes.insert(entry.code);
  }
  return codes.size();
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
    double phraseWeight = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      auto node = std::make_unique<CCandNode>();
      node->m_sWord = Ucs2ToUtf8(entries[i]->word);
      node->m_nBaseFreq = entries[i]->baseFreq;
      node->m_nFreq = entries[i]->usage;
      node->m_nTotalFreq = entries[i]->baseFreq + entries[i]->usage;
      node->m_nID = static_cast<int32_t>(i);
      hasCommon = hasCommon || !filter.HoldsUncommon(node->m_sWord);
      if (entries[i]->word.size() > 1) phraseWeight = std::max(phraseWeight, weightOf(*entries[i]));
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

    const CodeTableEntry& firstEntry = *entries[static_cast<size_t>(ordered.front()->m_nID)];
    const double firstWeight = weightOf(firstEntry);
    if (firstEntry.word.size() == 1 && firstWeight >= 0 && FarMoreUsed(phraseWeight, firstWeight)) {
      ++stats.characterBeforeFrequentPhrase;
      if (filter.InGb2312(first)) stats.gb2312BeforeFrequentPhrase.push_back(code + " " + first);
    }
  }
  return stats;
}
