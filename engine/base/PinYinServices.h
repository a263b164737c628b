// The services of the pinyin lexicon that the lower engine folders (user
// tables, code-table dictionaries) call. The lexicon lives above them, so they
// reach it through this narrow interface, which the lexicon installs when it
// initialises. Until then every call answers "nothing" (empty code, false).
#pragma once

#include <string>

// Initials, numbered from 1 (gl_vSM[1] == "a" ... gl_vSM[38] == "v"); entry 0 is empty.
extern const char* const gl_vSM[39];
// Finals, numbered from 101 (gl_vYM[101 - 101] == "a" ... gl_vYM[139 - 101] == "vn").
extern const char* const gl_vYM[39];
constexpr int kFirstInitialIndex = 1;
constexpr int kLastInitialIndex = 38;
constexpr int kFirstFinalIndex = 101;
constexpr int kLastFinalIndex = 139;
// Final index of a syllable of which only the initial was typed.
constexpr int kNoFinalIndex = 100;

// The digit of the nine-key key that carries a lower-case letter (a b c on
// '2' ... w x y z on '9'); 0 for any other byte.
constexpr char NineKeyDigitOfLetter(char letter) {
  constexpr char kKeys[] = "22233344455566677778889999";
  return letter >= 'a' && letter <= 'z' ? kKeys[letter - 'a'] : 0;
}

class PinYinServices {
 public:
  virtual ~PinYinServices() = default;

  // Index code (two bytes per syllable) of the best split of `pinyin`; empty when it cannot be split.
  virtual std::string GetPYIndex(const std::string& pinyin) = 0;
  // As above; appends the split's syllables run together to `syllables`,
  // each syllable without final followed by "%".
  virtual std::string GetPYIndex(const std::string& pinyin, std::string& syllables) = 0;
  // Index code of a split whose syllables are separated by "'".
  virtual std::string GetSplitIndex(const std::string& split) = 0;
  // Nine-key digits of every letter, apostrophes dropped; a byte that is no
  // lower-case letter gives the byte 0.
  virtual std::string Get9GSplitByPinYin(const std::string& pinyin) = 0;
  // True when the nine-key key that carries `letter` is `digit`.
  virtual bool Check9GMatch(char digit, char letter) = 0;
  // True when completion is on and `syllable` is a partial syllable it completes.
  virtual bool IsNeedFuzzy(const std::string& syllable) = 0;
  // Index code of a word by the first reading of each character; empty when a
  // character is unknown.
  virtual std::string GetIndexByWord(const std::string& word) = 0;
};

// The installed services; never null (a stand-in that answers nothing when none is installed).
PinYinServices& GetPinYinServices();
// Installs `services` (borrowed; null restores the stand-in).
void SetPinYinServices(PinYinServices* services);
