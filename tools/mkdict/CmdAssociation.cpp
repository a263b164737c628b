// `assoc`: builds "lx.dat" from the phrase list: every phrase of two to nine
// characters, its readings' weights summed and scaled into 16 bits on a
// logarithmic scale (the raw weights span six orders of magnitude).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"
#include "tools/mkdict/PhraseSource.h"
#include "tools/mkdict/SimplifiedFilter.h"

namespace {

// The engine never offers a continuation of ten characters or more.
constexpr size_t kMaxPhraseCharacters = 9;

uint16_t ScaleWeight(int64_t weight, int64_t maxWeight) {
  if (maxWeight <= 0) return 1;
  const double scaled = 65534.0 * std::log1p(static_cast<double>(std::max<int64_t>(weight, 0))) /
                        std::log1p(static_cast<double>(maxWeight));
  return static_cast<uint16_t>(1 + std::min(65534.0, std::floor(scaled)));
}

}  // namespace

int RunAssociation(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "tavrini-mkdict: usage: assoc PHRASE_TABLE OUT_DIR\n");
    return 2;
  }
  std::string error;
  std::vector<PhraseEntry> rows;
  if (!ReadPhraseTable(args[0], rows, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  // Continuations follow simplified text too: no phrase with an uncommon character.
  SimplifiedFilter filter;
  FilterCounts dropped;
  if (!filter.Classify(rows, {}, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  DropUncommonPhrases(filter, rows, dropped);
  std::map<std::u16string, int64_t> weights;
  for (const PhraseEntry& row : rows) {
    std::u16string text;
    if (!Utf8ToUcs2(row.word, text) || text.size() < 2 || text.size() > kMaxPhraseCharacters) continue;
    weights[text] += row.weight;
  }
  int64_t maxWeight = 0;
  for (const auto& [text, weight] : weights) maxWeight = std::max(maxWeight, weight);
  std::vector<AssociationPhrase> phrases;
  phrases.reserve(weights.size());
  for (const auto& [text, weight] : weights) phrases.push_back({text, ScaleWeight(weight, maxWeight)});

  AssociationFile file;
  if (!BuildAssociation(phrases, file, error) || !WriteOutput(args[1], "lx.dat", file.bytes, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  std::printf("assoc: %zu phrases in %zu nodes (%zu with an uncommon character dropped)\n", file.phrases,
              file.nodes, dropped.phrasesUncommon);
  return 0;
}
