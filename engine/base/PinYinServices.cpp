#include "engine/base/PinYinServices.h"

const char* const gl_vSM[39] = {"",   "a",  "ai", "an", "ang", "ao", "b", "c", "ch", "d",  "e", "en", "eng",
                                "ei", "er", "f",  "g",  "h",   "j",  "k", "l", "m",  "n",  "o", "ou", "p",
                                "q",  "r",  "s",  "sh", "t",   "w",  "x", "y", "z",  "zh", "i", "u",  "v"};

const char* const gl_vYM[39] = {"a",   "ai",   "an",   "ang", "ao", "e",   "en",  "eng",  "ei",  "i",
                                "ia",  "ian",  "iang", "iao", "ie", "in",  "ing", "iong", "iou", "iu",
                                "o",   "ong",  "ou",   "u",   "ua", "uai", "uan", "uang", "ue",  "uei",
                                "uen", "ueng", "ui",   "un",  "uo", "v",   "van", "ve",   "vn"};

namespace {

class NoPinYinServices final : public PinYinServices {
 public:
  std::string GetPYIndex(const std::string&) override { return {}; }
  std::string GetPYIndex(const std::string&, std::string&) override { return {}; }
  std::string GetSplitIndex(const std::string&) override { return {}; }
  std::string Get9GSplitByPinYin(const std::string&) override { return {}; }
  bool Check9GMatch(char, char) override { return false; }
  bool IsNeedFuzzy(const std::string&) override { return false; }
  std::string GetIndexByWord(const std::string&) override { return {}; }
};

// A static object, so the fallback pointer stays valid for the program's whole run.
NoPinYinServices g_noServices;
PinYinServices* g_services = &g_noServices;

}  // namespace

PinYinServices& GetPinYinServices() {
  return *g_services;
}

void SetPinYinServices(PinYinServices* services) {
  // The pointer is borrowed: the caller must keep the installed object alive until it is replaced
  // or reset with null.
  g_services = services ? services : &g_noServices;
}
