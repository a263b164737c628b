/*
 * Adapts the PinYinServices interface to the engine's pinyin managers. One object with static
 * storage forwards each call to whichever manager is alive at that moment. The install and remove
 * functions set and clear the process-wide services pointer to that object.
 */
#include "engine/pinyin/PinYinLexiconServices.h"

#include "engine/base/PinYinServices.h"
#include "engine/base/SolSingleton.h"
#include "engine/pinyin/PinYinFuzzyManager.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/SingleWordManager.h"

namespace {

// Each call goes to the instance that exists at that moment, and creates none:
// the services must not bring a manager to life behind the engine's back.
class LexiconServices final : public PinYinServices {
 public:
  // With no live manager, each string method returns an empty string and each bool method returns
  // false.
  std::string GetPYIndex(const std::string& pinyin) override {
    CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek();
    return manager ? manager->GetPYIndex(pinyin.c_str()) : std::string();
  }
  std::string GetPYIndex(const std::string& pinyin, std::string& syllables) override {
    CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek();
    return manager ? manager->GetPYIndex(pinyin.c_str(), syllables) : std::string();
  }
  std::string GetSplitIndex(const std::string& split) override {
    CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek();
    return manager ? manager->GetSplitIndex(split) : std::string();
  }
  std::string Get9GSplitByPinYin(const std::string& pinyin) override {
    CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek();
    return manager ? manager->Get9GSplitByPinYin(pinyin) : std::string();
  }
  bool Check9GMatch(char digit, char letter) override {
    CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek();
    return manager != nullptr && manager->Check9GMatch(digit, letter);
  }
  bool IsNeedFuzzy(const std::string& syllable) override {
    CPinYinFuzzyManager* manager = SolSingleton<CPinYinFuzzyManager>::Peek();
    return manager != nullptr && manager->IsNeedFuzzy(syllable.c_str());
  }
  std::string GetIndexByWord(const std::string& word) override {
    CSingleWordManager* manager = SolSingleton<CSingleWordManager>::Peek();
    return manager ? manager->GetIndexByWord(word) : std::string();
  }
};

// Lives for the whole program, so the pointer handed to SetPinYinServices stays valid after the
// manager that installed it is destroyed.
LexiconServices g_lexiconServices;

}  // namespace

void InstallPinYinLexiconServices() {
  SetPinYinServices(&g_lexiconServices);
}

// Clears the pointer only while it still points at this object, so a services object installed
// later by another caller stays in place.
void RemovePinYinLexiconServices() {
  if (&GetPinYinServices() == &g_lexiconServices) SetPinYinServices(nullptr);
}
