// The letter syllable trie on raw input: the first byte switches the six fuzzy
// options, the rest is the typed code (letters and apostrophes, or anything).
// The ranked cuts come from the trie directly and through the syllable model,
// whose index codes and keypad digits are then made from them.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/syllabletrie/DoublePYTire.h"
#include "tests/fuzz/LexiconContext.h"

namespace {

DoublePYTire& TrieFor(uint8_t options) {
  static std::map<uint8_t, std::unique_ptr<DoublePYTire>> tries;
  std::unique_ptr<DoublePYTire>& trie = tries[options & 63];
  if (!trie) {
    trie = std::make_unique<DoublePYTire>();
    trie->Init();
    trie->SetPYFuzzyConfig(options & 1, options & 2, options & 4, options & 8, options & 16, options & 32);
  }
  return *trie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tavrini::fuzz::StartPinYinLexicon();
  DoublePYTire& trie = TrieFor(data[0]);
  const std::string letters(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<std::string> cuts;
  trie.QueryNum(letters, cuts);
  for (const std::string& cut : cuts) trie.GetCorrectPY(cut);
  trie.GetCorrectPY(letters);

  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  for (const SplitPinYinVector& split : tavrini::fuzz::SplitsOf(letters)) (void)split;
  manager->GetPYIndex(letters.c_str());
  std::string pattern;
  manager->GetPYIndex(letters.c_str(), pattern);
  manager->GetSplitIndex(letters);
  manager->Get9GSplitByPinYin(letters);
  for (const std::string& cut : cuts) manager->GetSplitIndex(cut);
  return 0;
}
