// The console's composition model: what the keyboard's input model keeps
// between keys (typed code, partial picks and their pinyin, the split text) and
// how it drives the engine bridge for a query and for a pick, on the nine-key
// pad and on the letter keyboard.
#pragma once

#include <string>
#include <vector>

namespace tavrini::console {

enum class Pad { NineKey, Letters };

// What a pick did.
struct PickResult {
  bool committed = false;
  std::string text;                // committed text, or the words picked so far
  std::vector<std::string> assoc;  // association words after a commit
};

class ConsoleModel {
 public:
  // `inputMethod` as the engine numbers it (1 pinyin letters, 2 nine-key pinyin, 3 Wubi).
  void SetInputMethod(int inputMethod);
  int InputMethod() const { return m_inputMethod; }
  Pad CurrentPad() const { return m_inputMethod == 2 ? Pad::NineKey : Pad::Letters; }
  bool IsPinYin() const { return m_inputMethod == 1 || m_inputMethod == 2; }

  // Starts a new composition with `code` typed, and queries it.
  std::vector<std::string> Type(const std::string& code);
  // Queries what is left of the composition.
  std::vector<std::string> Query();
  // Picks `word` from the last candidate list.
  PickResult Pick(const std::string& word);
  void Reset();

  // The split text of the last query, and the nine-key readings.
  const std::string& Split() const { return m_split; }
  const std::vector<std::string>& Readings() const { return m_readings; }
  const std::string& InputShows() const { return m_inputShows; }
  const std::string& Code() const { return CurrentPad() == Pad::NineKey ? m_t9LeftCode : m_abcCode; }

 private:
  PickResult PickNineKey(const std::string& word);
  PickResult PickLetters(const std::string& word);
  // The composition is done: the committed text, its association words, and a reset.
  PickResult Commit(const std::string& text);

  int m_inputMethod = 1;
  std::string m_split;
  std::string m_inputShows;
  std::vector<std::string> m_readings;

  // Nine-key pad. Syllables picked from the pad's list are not offered by the
  // console, so the selection pinyin only ever shrinks from what partial picks take.
  std::string m_t9Select;
  std::string m_t9Code;
  std::string m_t9LeftCode;
  std::vector<std::string> m_t9SPSelected;
  std::vector<std::string> m_t9SPPY;
  std::vector<std::string> m_t9SPParsed;
  std::string m_t9SelectedPY;

  // Letter keyboard.
  std::string m_abcCode;
  std::string m_codeLeft;
  std::vector<std::string> m_abcSPSelected;
  std::vector<std::string> m_abcSPPY;
  std::string m_abcSelectedPY;
};

}  // namespace tavrini::console
