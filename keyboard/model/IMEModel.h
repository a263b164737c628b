// The keyboard's composition model: what has been typed and chosen on the
// nine-key pad and on the letter keyboard, and the only code that talks to the
// engine (through CLexiconWrapper). There is one per process
// (`sharedInstance`); creating it installs the dictionaries on first start and
// starts the engine.
//
// The fields are public because the controller reads and writes many of them
// between calls. Every string field is always present (empty for nothing).
// Each partial pick adds one entry to the pick list of its pad and one to the
// pinyin list beside it (and, on the nine-key pad, one to `t9SPParsed`), so
// backspace can take picks back one at a time.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/model/Enums.h"

namespace tavrini::keyboard {

class KeyboardBase;

class IMEModel {
 public:
  // Where the engine starts.
  struct Startup {
    std::filesystem::path documents;  // "assets.zip" is installed here on first start
    std::filesystem::path archive;    // the bundle's "assets.zip"; empty: install nothing
    std::string dictFolder;           // the engine's folders, each ending with "/"
    std::string userFolder;
    // Take the character set from Settings (storing Simplified when none is
    // stored yet); false starts in Simplified and leaves Settings alone.
    bool storedCharacterSet = true;
  };
  // The keyboard's start-up: the platform's Documents folder with
  // "/assets/dict/" and "/assets/user/", and the bundle's "/assets.zip".
  static Startup standardStartup();

  // The process's model, started on first use with standardStartup(). It is
  // never destroyed on its own: a program that used it releases it before
  // main returns, while everything its release reaches is still there.
  static IMEModel& sharedInstance();
  // Destroys the process's model, which releases the engine: what picks kept
  // for files another process holds gets its last wait, or is told lost. The
  // next `sharedInstance` starts again (tests start each case afresh).
  static void releaseSharedInstance();
  // The digit trie reports every expansion on standard output; programs
  // whose output is their answers (the simulator, benches) switch it off
  // once the engine has started.
  static void silenceEngineDiagnostics();

  IMEModel();
  explicit IMEModel(const Startup& startup);
  ~IMEModel();
  IMEModel(const IMEModel&) = delete;
  IMEModel& operator=(const IMEModel&) = delete;

  // What a pick did.
  struct PickResult {
    // False when memory ran out in the engine (said in one line): the pick
    // changed nothing, as though it was never made; a pick step pushed
    // onto inputStack for it is taken off again.
    bool taken = true;
    bool committed = false;
    std::string text;                 // committed: the whole text; partial: the words picked before
    std::string shown;                // committed: the text; nine-key partial: the new inputShows; else ""
    std::vector<std::string> thinks;  // association words of a committed text
  };

  // Nine-key pad.
  std::string t9Select;                   // syllables picked in the pad's list, not yet taken by a pick
  std::string t9Code;                     // every digit typed
  std::string t9LeftCode;                 // digits not covered by syllables or picks
  std::string t9CurCode;                  // the controller's last digit
  std::vector<std::string> t9SPSelected;  // partial picks, in order
  std::vector<std::string> t9SPParsed;    // per partial pick: the letters it took from t9Select ("" for none)
  std::string t9SelectedPY;               // pinyin of the partial picks, joined
  std::vector<std::string> t9SPPY;        // pinyin of each partial pick
  std::vector<std::string> t9tblCands;    // readings in the pad's list (the controller's)
  std::string t9AfterSelectCode;
  std::vector<std::string> words;       // kept for the controller; no operation uses it
  std::string candSplit;                // split text of the best nine-key candidate
  std::string inputShows;               // composition text shown above the candidates
  std::string codeLeft;                 // letters of the last letter-keyboard query
  std::vector<std::string> inputStack;  // nine-key input steps: a digit, a syllable, or "888" for a pick
  // Letter keyboard.
  std::string abcCode;  // the letters the next query runs on
  std::string abcAfterSPCode;
  std::string abcSP;  // the word to pick, set before getSpWord
  std::vector<std::string> abcSPSelected;
  std::string abcCand;  // picked words followed by the split text
  std::string abcSelectedPY;
  std::vector<std::string> abcSPPY;
  // Per partial pick: the part of the typed code it took, the user's "'"
  // included, so that backspace gives back the code exactly as typed.
  std::vector<std::string> abcSPCode;
  bool abcThinkMode = false;  // the strip shows association words
  InputState inputState = InputState::Initial;

  // The engine.
  void release();  // stops the engine; also done by the destructor
  // Replaces the phone book with the contact names; false when the engine
  // could not store them (the names before stay).
  bool addressToLexicon(const std::vector<std::string>& names);
  void setInputMethod(InputMethod method);
  void setCharacterSet(long set);
  void setMaxCandSize(long size);
  std::string getCandSplit();

  void resetT9Abc();
  void reset26();

  // Queries.
  std::vector<std::string> getT9Words();
  std::vector<std::string> getABCWords();
  std::vector<std::string> getThinks(const std::string& text);
  std::vector<std::string> getFirst9GPyParse();

  // Picks.
  PickResult getT9SpWord(const std::string& word);
  // Picks `abcSP`; a Wubi entry is picked and committed without the rest of
  // its code that the list shows behind the word.
  PickResult getSpWord();
  // A candidate chosen on the pad (`nineKey`) or the letter keyboard, as the
  // controller and the console choose: on the pad the pick step goes onto
  // inputStack first; on the letter keyboard the word becomes abcSP.
  PickResult pickWord(const std::string& word, bool nineKey);
  // A commit key on a composition: the words picked before and `word` are
  // committed and learned as a pick of `word` commits them. A word the
  // engine would hold back as a partial pick is committed all the same, and
  // the rest of the code is dropped; so is one the engine could not take for
  // want of memory (unlearned). Empties the pad; returns the text.
  std::string commitWord(const std::string& word, bool nineKey);
  std::string getAfterSelectCode();

  // Backspace.
  std::string codeBack(const std::string& code) const;
  void t9Back();
  void t9BackCand();
  void abc26Back();
  void getBackCand();

  // A query by key layout that the model does not answer: always empty, and
  // nothing changes. Nothing in the keyboard calls it.
  std::vector<std::string> doIMEByKeyLayout(KeyboardBase* layout, const std::string& code,
                                            const std::string& select);

  // The controller's steps for the nine-key pad, here so that every driver of
  // the model takes them alike.
  static constexpr long kMaxT9Code = 41;
  // The entry the controller pushes onto inputStack before a nine-key pick.
  static constexpr const char* kPickStep = "888";
  // A digit key: appends the digit to the codes and the stack. False, changing
  // nothing, once the code holds kMaxT9Code digits.
  bool t9TypeDigit(const std::string& digit);
  // A syllable chosen in the pad's list: appended to the selection (its digits
  // leave the front of t9LeftCode) while digits are left, otherwise it
  // replaces the last step.
  void t9SelectSyllable(const std::string& syllable);

 private:
  // A whole pick: the text to commit and its association words.
  PickResult committedPick(std::string text);
  // A pick the engine could not take: the words picked before (`earlier`);
  // the composition stays as it was.
  PickResult notTaken(std::string earlier);
  void start(const Startup& startup);
  // Makes the user folder that the start could not make (a full or
  // read-only home), before a write, so that the picks kept for it are
  // written once it can be made.
  void makeUserFolderLeftUnmade();
  bool m_engineStarted = false;
  // The start whose user folder could not be made, while it cannot.
  std::optional<Startup> m_userFolderUnmade;
};

}  // namespace tavrini::keyboard
