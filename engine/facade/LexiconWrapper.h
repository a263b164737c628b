// The engine bridge: the only way into the engine for the keyboard and the
// tools. A class of static operations over UTF-8 strings and ordered lists of
// strings; every list it returns is a new one that belongs to the caller, and
// empty when the engine has nothing, never absent. It holds no state and adds
// no errors of its own. An operation that may wait for another process (the
// start, the queries, a pick, a contact import or clear, the release) waits
// about a second at most in all (kInteractiveWait), or less when
// the caller's own budget ends sooner: past it, a query answers from the
// dictionaries alone and a pick commits, keeping what it could not write for
// the first pick that has the lock again (see CKeptWrites), as it keeps what
// failed for a reason that passes (a full disk, no descriptor left); the
// release waits up to three seconds more for what is kept.
//
// The order of calls it relies on: initDBSystem once, then the setters, then
// queries and picks; release at the end, after which only initDBSystem may
// follow.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "os/WaitBudget.h"

class CLexiconWrapper {
 public:
  CLexiconWrapper() = delete;

  // What an operation that may wait for another process waits in all: the
  // keyboard calls the engine on its main thread, and taps wait meanwhile.
  static constexpr std::chrono::milliseconds kInteractiveWait = tavrini::os::kInteractiveWait;

  // What whoever installs the dictionary folder lends the engine; each part
  // is optional.
  struct Installation {
    // Takes the lock under which the installer carries learned counts into a
    // newer set and swaps the sets, held while the returned object lives;
    // null when it cannot be had (saying why). A pick takes it before it
    // raises a count in the mapped dictionaries, and then maps the installed
    // files first when they were replaced since the engine read them.
    std::function<std::shared_ptr<void>()> lock;
    // Puts a whole copy of the dictionary file `path`, which failed its
    // reader's checks (`problem`), in its place, saying so in one line
    // (`counts`: the file held learned use counts, lost now); false when it
    // could not. Called during initDBSystem, or with `lock` held.
    std::function<bool(const std::string& path, const std::string& problem, bool counts)> repair;
    // The installer has said at this start that the home cannot be written,
    // or the start that the user folder cannot be made: the user database's
    // failures to open or write are not told again while the engine starts.
    bool homeReported = false;
  };

  // Starts the engine on a dictionary folder and a user folder, each ending
  // with "/" (the user database lives in the user folder's "MB/").
  static void initDBSystem(const std::string& dictFolder, const std::string& userFolder);
  static void initDBSystem(const std::string& dictFolder, const std::string& userFolder,
                           const Installation& installation);
  // The files the engine reads from its dictionary folder.
  static std::vector<std::string> dictionaryFiles();
  static void release();
  // 1 pinyin letters, 2 pinyin nine-key digits, 3 Wubi letters, 4 Wubi nine-key,
  // 5 and 6 English letters and nine-key digits; stored unchecked.
  static void setInputMethod(long method);
  static long getInputMethod();
  // 1 simplified, 2 traditional; any other value means 1.
  static void setCharacterSet(long set);
  // A code of more keys than the keyboard takes (CDBTableQuery::kMaxCodeKeys)
  // is refused with an empty list, here and in querySelect.
  static std::vector<std::string> queryNormal(const std::string& code);
  // Nine-key query of the digits after the syllables already fixed ("" for none).
  static std::vector<std::string> querySelect(const std::string& fixedPinYin, const std::string& digits);
  // What a pick did: committed and learned; held back as a partial pick (see
  // getSelectCandPinYin); or not taken, memory having run out (said in one
  // line): nothing of it is held back, and the keyboard stays as it was.
  enum class Pick { Committed, HeldBack, NotTaken };
  static Pick pickCand(const std::string& word, const std::vector<std::string>& pickedWords,
                       const std::string& pickedCode);
  // True when pickCand committed.
  static bool selectCand(const std::string& word, const std::vector<std::string>& pickedWords,
                         const std::string& pickedCode);
  // The word that an entry of the last query's list stands for, to pick and
  // commit: a Wubi entry without the rest of its code shown behind it; any
  // other entry unchanged.
  static std::string getCandWord(const std::string& shown);
  static void setMaxCandSize(long size);
  // How the best candidate splits the typed code, syllables joined by "'".
  static std::string getCandSplit();
  // The syllables of the typed digits, for the list beside the nine-key pad.
  static std::vector<std::string> getFirst9GPyParse();
  // Association words that follow a committed text.
  static std::vector<std::string> getThinkVectorCandNode(const std::string& text);
  // The syllables that the last partial pick covered; the argument is not read.
  static std::string getSelectCandPinYin(const std::string& ignored);
  static void clearPhoneBook();
  // True when the names are in the phone book; false when they could not be
  // written, and the names of the last import stay.
  static bool doImportPhoneBook(const std::vector<std::string>& names);
  // Before a newer set of dictionaries replaces the installed one: carries the
  // use counts learned in `installedDictFolder` into the same entries of
  // `freshDictFolder` (both ending with "/"), which no one uses yet. Needs no
  // started engine. False, with `error` set, when the newer set must wait for
  // a later start (a fresh file cannot be written, an installed one cannot be
  // read for now); true when it may be installed, with one line in `error`
  // for each installed file whose counts could not be carried for good.
  static bool carryLearnedCounts(const std::string& installedDictFolder, const std::string& freshDictFolder,
                                 std::string& error);
};
