// The nine-key digit trie on raw input: the first byte switches the six fuzzy
// options, the rest is the typed code. The ranked readings come from the trie
// directly and through the syllable model, after a reading of the code has
// been remembered as a pick would remember it.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "tests/fuzz/LexiconContext.h"

namespace {

// One trie per set of options, built when first asked for: rebuilding for
// every input would cost more than the segmentation under test.
DoubleTire& TrieFor(uint8_t options) {
  static std::map<uint8_t, std::unique_ptr<DoubleTire>> tries;
  std::unique_ptr<DoubleTire>& trie = tries[options & 63];
  if (!trie) {
    trie = std::make_unique<DoubleTire>();
    trie->Init();
    trie->SetDiagnosticStream(nullptr);
    trie->SetPYFuzzyConfig(options & 1, options & 2, options & 4, options & 8, options & 16, options & 32);
  }
  return *trie;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  tavrini::fuzz::StartPinYinLexicon();
  DoubleTire& trie = TrieFor(data[0]);
  const std::string digits(reinterpret_cast<const char*>(data + 1), size - 1);
  trie.Clear();
  std::vector<std::string> readings;
  trie.QueryNum(digits, readings, true);
  std::vector<std::string> best;
  trie.QueryNum(digits, best, false);
  if (!readings.empty()) {
    trie.Save9GSpilt(readings.front());
    std::vector<std::string> again;
    trie.QueryNum(digits, again, false);
  }
  trie.GetDoubleTrie(digits);
  trie.Clear();

  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  std::vector<std::string> modelReadings, singles;
  manager->GetPYCodeBy9Gong(digits, &modelReadings, &singles);
  manager->Clear();
  return 0;
}
