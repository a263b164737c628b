// Queries and picks through the engine bridge, with the bookkeeping the
// keyboard's model does around them.
#include "tools/engine/ConsoleModel.h"

#include <algorithm>

#include "engine/facade/LexiconWrapper.h"

namespace tavrini::console {

namespace {

constexpr int kWuBi26 = 3;

// Concatenates with no separator, so {"他", "是"} gives "他是"; this rebuilds the text of the words
// picked so far in a composition.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word;
  return text;
}

// `text` without its first `count` bytes; the codes and split texts are ASCII.
std::string DropFront(const std::string& text, size_t count) {
  // A count past the end would make substr throw std::out_of_range, so any count at or beyond the
  // size gives the empty string; DropFront("ta'shi", 3) gives "shi".
  return count >= text.size() ? std::string() : text.substr(count);
}

// Counts every byte that is not an apostrophe, so "ta'shi" gives 5 while its size is 6; this is
// how many typed code letters a picked syllable uses up.
size_t LetterCount(const std::string& pinyin) {
  return static_cast<size_t>(std::count_if(pinyin.begin(), pinyin.end(), [](char c) { return c != '\''; }));
}

}  // namespace

// The engine is switched before Reset, and Reset drops both pads' composition state, since a code
// typed under one method means nothing under another.
void ConsoleModel::SetInputMethod(int inputMethod) {
  m_inputMethod = inputMethod;
  CLexiconWrapper::setInputMethod(inputMethod);
  Reset();
}

// Clears every composition field of both pads plus the shared split, shown text and readings;
// m_inputMethod is kept.
void ConsoleModel::Reset() {
  m_t9Select.clear();
  m_t9Code.clear();
  m_t9LeftCode.clear();
  m_t9SPSelected.clear();
  m_t9SPPY.clear();
  m_t9SPParsed.clear();
  m_t9SelectedPY.clear();
  m_abcCode.clear();
  m_codeLeft.clear();
  m_abcSPSelected.clear();
  m_abcSPPY.clear();
  m_abcSelectedPY.clear();
  m_inputShows.clear();
  m_split.clear();
  m_readings.clear();
}

std::vector<std::string> ConsoleModel::Type(const std::string& code) {
  // Reset first, so a new code drops any earlier partial picks; on the nine-key pad the left code
  // starts as the whole code and picks later shrink it.
  Reset();
  if (CurrentPad() == Pad::NineKey) {
    m_t9Code = code;
    m_t9LeftCode = code;
  } else {
    m_abcCode = code;
  }
  return Query();
}

std::vector<std::string> ConsoleModel::Query() {
  std::vector<std::string> words;
  if (CurrentPad() == Pad::NineKey) {
    // The split and the readings are read from the engine right after querySelect, since both
    // describe the engine's last query.
    words = CLexiconWrapper::querySelect(m_t9Select, m_t9LeftCode);
    m_split = CLexiconWrapper::getCandSplit();
    // The shown text is the words picked so far followed by the split of what is still unpicked.
    m_inputShows = Joined(m_t9SPSelected) + m_split;
    m_readings = CLexiconWrapper::getFirst9GPyParse();
    return words;
  }
  // Wubi codes are four letters: a fifth starts the next code.
  if (CLexiconWrapper::getInputMethod() == kWuBi26 && m_abcCode.size() >= 5) m_abcCode = m_abcCode.substr(4);
  words = CLexiconWrapper::queryNormal(m_abcCode);
  m_codeLeft = m_abcCode;
  m_readings.clear();
  if (CLexiconWrapper::getInputMethod() != kWuBi26) {
    m_split = CLexiconWrapper::getCandSplit();
    m_inputShows = Joined(m_abcSPSelected) + m_split;
  } else {
    m_split.clear();
    m_inputShows = m_abcCode;
    // A Wubi code of four or more letters with no words: Reset drops the picks and readings, then
    // the code is put back as the left code, the shown text and the typed code, so the letters
    // stay in the composition.
    if (words.empty() && m_abcCode.size() >= 4) {
      const std::string left = m_codeLeft;
      Reset();
      m_codeLeft = left;
      m_inputShows = left;
      m_abcCode = left;
    }
  }
  return words;
}

PickResult ConsoleModel::Pick(const std::string& word) {
  return CurrentPad() == Pad::NineKey ? PickNineKey(word) : PickLetters(word);
}

// The association words are fetched for the committed text before Reset, and the model is left
// empty for the next Type.
PickResult ConsoleModel::Commit(const std::string& text) {
  PickResult result;
  result.committed = true;
  result.text = text;
  result.assoc = CLexiconWrapper::getThinkVectorCandNode(text);
  Reset();
  return result;
}

PickResult ConsoleModel::PickNineKey(const std::string& word) {
  PickResult result;
  // selectCand is given the words and pinyin picked before this one; when it reports the
  // composition complete, the commit text is those words followed by `word`, and no bookkeeping is
  // done.
  const bool committed = CLexiconWrapper::selectCand(word, m_t9SPSelected, m_t9SelectedPY);
  const std::string earlier = Joined(m_t9SPSelected);
  if (committed) return Commit(earlier + word);
  m_t9SPSelected.push_back(word);
  const std::string pinyin = CLexiconWrapper::getSelectCandPinYin(word);
  m_t9SPPY.push_back(pinyin);
  m_t9SelectedPY += pinyin;
  const size_t letters = LetterCount(pinyin);
  // The split's bytes after as many bytes as the pick's pinyin has; for a 9-byte split and a
  // 2-byte pinyin, the last 7 bytes.
  const std::string rest = DropFront(m_split, pinyin.size());
  const size_t selected = m_t9Select.size();
  // Where the pick's letters come from: with no selection pinyin they come off the left code; with
  // more letters than the selection holds, the whole selection is recorded and the rest come off
  // the left code (selection 2, letters 5: 3 letters dropped); otherwise the selection's first
  // letters are recorded and removed.
  if (m_t9Select.empty()) {
    m_t9LeftCode = DropFront(m_t9LeftCode, letters);
  } else if (letters > selected) {
    m_t9SPParsed.push_back(m_t9Select);
    m_t9Select.clear();
    m_t9LeftCode = DropFront(m_t9LeftCode, letters - selected);
  } else {
    m_t9SPParsed.push_back(m_t9Select.substr(0, letters));
    m_t9Select = m_t9Select.substr(letters);
  }
  m_inputShows = earlier + word + rest;
  // A partial pick returns with committed false, and `text` holds every word picked so far, this
  // one included.
  result.text = earlier + word;
  return result;
}

PickResult ConsoleModel::PickLetters(const std::string& word) {
  PickResult result;
  const bool committed = CLexiconWrapper::selectCand(word, m_abcSPSelected, m_abcSelectedPY);
  const std::string earlier = Joined(m_abcSPSelected);
  if (committed) return Commit(earlier + word);
  m_abcSPSelected.push_back(word);
  // The split is read fresh from the engine after selectCand, not from m_split of the last query.
  const std::string split = CLexiconWrapper::getCandSplit();
  const std::string pinyin = CLexiconWrapper::getSelectCandPinYin(word);
  m_abcSPPY.push_back(pinyin);
  m_abcSelectedPY += pinyin;
  const std::string rest = DropFront(split, pinyin.size());
  // The left code is the rest with apostrophes dropped, so "'shi'wo" becomes "shiwo".
  m_codeLeft.clear();
  for (char c : rest) {
    if (c != '\'') m_codeLeft += c;
  }
  // Only when letters remain does the typed code become them; otherwise m_abcCode keeps its
  // earlier value.
  if (!m_codeLeft.empty()) m_abcCode = m_codeLeft;
  result.text = earlier + word;
  return result;
}

}  // namespace tavrini::console
