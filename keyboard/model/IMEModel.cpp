// The composition model: start-up, queries, picks and backspace.
#include "keyboard/model/IMEModel.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"
#include "keyboard/model/EngineInstallation.h"
#include "keyboard/model/Settings.h"
#include "keyboard/model/StringExtensions.h"
#include "os/FileLock.h"
#include "os/HeldElsewhere.h"
#include "os/NeverDestroyed.h"
#include "os/WaitBudget.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/Zip.h"

namespace tavrini::keyboard {

namespace {

constexpr long kMaxCandidates = 180;
// A Wubi code is at most four letters; a fifth starts the next code.
constexpr long kWubiCodeLength = 4;

// Never destroyed: the model's release waits for and writes what picks kept,
// which is work, and nothing runs while static objects are destroyed. A
// program releases it before main returns (releaseSharedInstance).
platform::SharedInstance<IMEModel>& Shared() {
  static os::NeverDestroyed<platform::SharedInstance<IMEModel>> instance;
  return *instance;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += part;
  return text;
}

// The syllable letters of a pinyin text: everything but the "'" between syllables.
std::string Letters(const std::string& pinyin) {
  std::string letters;
  letters.reserve(pinyin.size());
  for (char c : pinyin) {
    if (c != '\'') letters += c;
  }
  return letters;
}

// Digits and the pick marker read as integers; syllables do not.
bool IsNumeric(const std::string& entry) {
  size_t start = !entry.empty() && (entry[0] == '-' || entry[0] == '+') ? 1 : 0;
  if (start == entry.size()) return false;
  return std::all_of(entry.begin() + static_cast<long>(start), entry.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

IMEModel::Startup IMEModel::standardStartup() {
  Startup startup;
  startup.documents = platform::DocumentsFolder();
  startup.archive = platform::BundleFolder() / "assets.zip";
  startup.dictFolder = startup.documents.string() + "/assets/dict/";
  startup.userFolder = startup.documents.string() + "/assets/user/";
  return startup;
}

IMEModel& IMEModel::sharedInstance() {
  return Shared().get();
}

void IMEModel::silenceEngineDiagnostics() {
  if (CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek()) {
    if (DoubleTire* trie = manager->GetDoubleTire()) trie->SetDiagnosticStream(nullptr);
  }
}

void IMEModel::releaseSharedInstance() {
  Shared().reset();
}

IMEModel::IMEModel() : IMEModel(standardStartup()) {}

IMEModel::IMEModel(const Startup& startup) {
  start(startup);
}

IMEModel::~IMEModel() {
  release();
}

namespace {

namespace fs = std::filesystem;

void Report(const std::string& line) {
  std::fprintf(stderr, "tavrini: %s\n", line.c_str());
}

constexpr char kInstalledFolder[] = "assets/dict";

// Installs or mends the dictionaries in Documents at every start. A newer
// archive takes the place of the installed dictionaries only after the use
// counts learned in them have been carried into the new files. Every fault is
// one line on standard error; the engine then starts on what is there.
platform::ArchiveInstall InstallRequest(const IMEModel::Startup& startup) {
  platform::ArchiveInstall request;
  request.archive = startup.archive;
  request.destination = startup.documents;
  request.folder = kInstalledFolder;
  for (const std::string& name : CLexiconWrapper::dictionaryFiles())
    request.required.push_back("assets/dict/" + name);
  request.carry = [](const fs::path& installed, const fs::path& fresh, std::string& error) {
    return CLexiconWrapper::carryLearnedCounts(installed.string() + "/", fresh.string() + "/", error);
  };
  request.report = Report;
  return request;
}

// What the line of an installation that failed or could not run adds on a
// home where no dictionaries were installed before: what the engine runs on,
// and when that is mended. Empty where they were.
std::string WithoutDictionaries(const IMEModel::Startup& startup) {
  std::error_code ec;
  if (fs::is_directory(startup.documents / kInstalledFolder, ec)) return {};
  return "; the dictionaries could not be installed: the engine runs without them, and the next start "
         "tries again";
}

// The line of an installation that failed, ending with what the engine runs
// on.
std::string InstallFailed(const IMEModel::Startup& startup, const platform::InstallFailure& failure) {
  if (failure.saysWhatFollows) return failure.line;
  const std::string without = WithoutDictionaries(startup);
  if (!without.empty()) return failure.line + without;
  return failure.line +
         "; nothing is installed at this start, the engine runs on the dictionaries installed before";
}

}  // namespace

CLexiconWrapper::Installation EngineInstallation(const platform::ArchiveInstall& request, bool repair,
                                                 std::shared_ptr<os::HeldElsewhere> waits) {
  CLexiconWrapper::Installation installation;
  // Shared: picks of other processes do not wait for each other, only for an
  // installation. A pick waits within its own budget, the keyboard cannot
  // type meanwhile, and not at all while the last whole wait ran out (an
  // installer stopped in a terminal would cost every pick its budget); the
  // lock not had, the engine keeps the count raise and makes it at the first
  // pick that has the lock; so it does when the lock cannot be taken now (no
  // descriptor left). Each is told once until a count is raised again;
  // a start that gave up on the lock has told it, and its picks do not wait
  // for the lock again.
  installation.lock = [destination = request.destination,
                       waits = std::move(waits)]() -> std::shared_ptr<void> {
    auto lock = std::make_shared<platform::InstallLock>(waits->TakeForWrite<platform::InstallLock>(
        CLexiconWrapper::kInteractiveWait,
        [&](os::Clock::time_point deadline) {
          return platform::InstallLock::Take(destination, os::LockMode::Shared, deadline);
        },
        // The pick that keeps the count says what becomes of it.
        [](const platform::InstallLock& lock) { os::WriteOutcomes::Tell(lock.Problem()); }));
    if (lock->Held()) return lock;
    return nullptr;
  };
  if (!repair) return installation;
  installation.repair = [request](const std::string& path, const std::string& problem, bool counts) {
    const std::string name = fs::path(path).lexically_relative(request.destination).generic_string();
    std::string error;
    if (platform::ReinstallFiles(request, {name}, error)) {
      Report(path + " is damaged (" + problem + "): installed again from " + request.archive.string() +
             (counts ? ", without the use counts learned in it" : ""));
      return true;
    }
    Report(path + " is damaged (" + problem + ") and cannot be installed again: " + error +
           "; it stays as it is, and the next start tries again");
    return false;
  };
  return installation;
}

namespace {

bool Stands(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The user folder and its "MB" where the engine keeps its database: a file
// in the place of either would leave nothing learned at every start, and is
// set aside; a level that is missing is made, so that what is picked from
// this start on is learned. Deleting the folder is how a user forgets what
// was learned, and the folder made in its place starts afresh. A backup or
// sync tool may also have moved it away for a while: where the installed
// dictionaries show that an earlier start made it (each makes it before it
// installs them), one line says that a new folder was made and how to put
// back one set aside; a first start, a wiped home or one where an
// installation never finished learned nothing that could be missed, and is
// told nothing. False where the folder cannot be made (a full or read-only
// home): the start (`atStart`) says why, and a later pick tries again
// without a word until it can.
bool MakeUserFolder(const IMEModel::Startup& startup, bool atStart) {
  if (startup.userFolder.empty()) return true;
  const fs::path user = fs::path(startup.userFolder).lexically_normal();
  const fs::path inside = user.lexically_relative(startup.documents);
  const bool underDocuments = !startup.documents.empty() && !inside.empty() && *inside.begin() != "..";
  // The first level of the folder that is missing, found before it is made.
  fs::path missing;
  if (underDocuments) {
    fs::path level;
    for (const fs::path& part : inside / "MB") {
      if (part.empty() || part == ".") continue;
      level /= part;
      if (!Stands(startup.documents / level)) {
        missing = level;
        break;
      }
      // Something else in the place of a folder is set aside below.
      std::error_code ec;
      if (!fs::is_directory(startup.documents / level, ec)) break;
    }
  }
  std::string line;
  const bool setAside = platform::MakeFolderSettingAside(
      underDocuments ? startup.documents : user, underDocuments ? inside / "MB" : fs::path("MB"), line);
  if (!line.empty() && (atStart || setAside)) Report(line);
  std::error_code ec;
  if (!fs::is_directory(user / "MB", ec)) {
    if (atStart && setAside) {
      // Made again only to learn why it cannot be.
      fs::create_directories(user / "MB", ec);
      Report("cannot make the user folder " + (user / "MB").string() + ": " +
             (ec ? ec.message() : std::string("it is not a folder")) +
             "; picks are kept and written once it can be made");
    }
    return false;
  }
  if (!missing.empty() && platform::WasInstalled(startup.documents / kInstalledFolder)) {
    Report((startup.documents / missing).string() +
           " was missing, though an earlier start made it: a new user folder was made there, and what was "
           "learned before is not in it (to put back a folder set aside, stop the keyboard, move the new one "
           "away and put the old one in its place)");
  }
  return true;
}

}  // namespace

void IMEModel::start(const Startup& startup) {
  // The whole start waits for other processes about a second in all, the
  // engine's own waits included: the keyboard shows nothing meanwhile.
  const os::WaitBudget budget(CLexiconWrapper::kInteractiveWait);
  // Held until the engine has mapped the dictionaries, so that it maps one
  // whole installation, never files of two.
  platform::InstallLock lock;
  // One give-up for the start and the picks after it: a holder the start
  // waited its whole second for holds the picks back too, and each would
  // otherwise wait its second again.
  auto installWaits = std::make_shared<os::HeldElsewhere>();
  const bool installing = !startup.archive.empty();
  if (installing) {
    std::error_code ec;
    fs::create_directories(startup.documents, ec);
    lock = installWaits->TakeForWrite<platform::InstallLock>(
        CLexiconWrapper::kInteractiveWait,
        [&](os::Clock::time_point deadline) {
          return platform::InstallLock::Take(startup.documents, os::LockMode::Exclusive, deadline);
        },
        [&](const platform::InstallLock& held) {
          std::string fate = WithoutDictionaries(startup);
          if (fate.empty()) {
            fate = "; nothing is installed at this start";
            if (held.GetResult() == os::FileLock::Result::Busy)
              fate += ", and picks are counted in the dictionaries once it is free";
          }
          Report(held.Problem() + fate);
        });
  }
  if (!MakeUserFolder(startup, true)) m_userFolderUnmade = startup;
  CLexiconWrapper::Installation installation;
  if (installing) {
    const platform::ArchiveInstall request = InstallRequest(startup);
    platform::InstallFailure failure;
    const bool installed = !lock.Held() || platform::InstallArchiveLocked(request, failure);
    if (!installed) Report(InstallFailed(startup, failure));
    installation = EngineInstallation(request, lock.Held(), std::move(installWaits));
    // A home that the installation found it cannot write is told once: the
    // user database would fail to write there too.
    installation.homeReported = !installed && failure.home;
  }
  // Said already: the store's own lines of a missing folder would only repeat it.
  if (m_userFolderUnmade) installation.homeReported = true;
  CLexiconWrapper::initDBSystem(startup.dictFolder, startup.userFolder, installation);
  m_engineStarted = true;

  long characterSet = toRaw(CharacterSet::Simplified);
  if (startup.storedCharacterSet) {
    Settings& settings = Settings::sharedInstance();
    const long stored = settings.currentCharacterSet();
    if (stored != 0) {
      characterSet = stored;  // the engine reads any other value as Simplified
    } else {
      settings.storeCharacterSet(characterSet);
    }
  }
  CLexiconWrapper::setCharacterSet(characterSet);
  CLexiconWrapper::setMaxCandSize(kMaxCandidates);
}

void IMEModel::release() {
  if (!m_engineStarted) return;
  m_engineStarted = false;
  // What picks kept gets its last chance in the folder made now.
  makeUserFolderLeftUnmade();
  CLexiconWrapper::release();
}

void IMEModel::makeUserFolderLeftUnmade() {
  if (m_userFolderUnmade && MakeUserFolder(*m_userFolderUnmade, false)) m_userFolderUnmade.reset();
}

bool IMEModel::addressToLexicon(const std::vector<std::string>& names) {
  makeUserFolderLeftUnmade();
  CLexiconWrapper::clearPhoneBook();
  return CLexiconWrapper::doImportPhoneBook(names);
}

void IMEModel::setInputMethod(InputMethod method) {
  CLexiconWrapper::setInputMethod(toRaw(method));
}

void IMEModel::setCharacterSet(long set) {
  CLexiconWrapper::setCharacterSet(set);
}

void IMEModel::setMaxCandSize(long size) {
  CLexiconWrapper::setMaxCandSize(size);
}

std::string IMEModel::getCandSplit() {
  return CLexiconWrapper::getCandSplit();
}

void IMEModel::resetT9Abc() {
  t9Select.clear();
  t9Code.clear();
  t9AfterSelectCode.clear();
  t9LeftCode.clear();
  inputShows.clear();
  t9SelectedPY.clear();
  t9SPSelected.clear();
  t9SPPY.clear();
  t9SPParsed.clear();
  inputStack.clear();
}

void IMEModel::reset26() {
  abcCode.clear();
  abcAfterSPCode.clear();
  abcSP.clear();
  abcSPSelected.clear();
  abcSPPY.clear();
  abcSPCode.clear();
  abcCand.clear();
  abcSelectedPY.clear();
  inputShows.clear();
  inputStack.clear();
}

std::vector<std::string> IMEModel::getT9Words() {
  std::vector<std::string> result = CLexiconWrapper::querySelect(t9Select, t9LeftCode);
  candSplit = getCandSplit();
  inputShows = Joined(t9SPSelected) + candSplit;
  return result;
}

std::vector<std::string> IMEModel::getABCWords() {
  const long wubi = toRaw(InputMethod::WB_26);
  if (CLexiconWrapper::getInputMethod() == wubi && characterCount(abcCode) > kWubiCodeLength) {
    abcCode = substringFromIndex(abcCode, kWubiCodeLength);
  }
  std::vector<std::string> result = CLexiconWrapper::queryNormal(abcCode);
  codeLeft = abcCode;
  if (CLexiconWrapper::getInputMethod() != wubi) {
    abcCand = Joined(abcSPSelected) + getCandSplit();
    inputShows = abcCand;
  } else {
    inputShows = abcCode;
    // A full Wubi code without a word starts over with just that code.
    if (result.empty() && characterCount(abcCode) >= kWubiCodeLength) {
      reset26();
      inputShows = codeLeft;
      abcCode = codeLeft;
    }
  }
  return result;
}

std::vector<std::string> IMEModel::getThinks(const std::string& text) {
  return CLexiconWrapper::getThinkVectorCandNode(text);
}

std::vector<std::string> IMEModel::getFirst9GPyParse() {
  return CLexiconWrapper::getFirst9GPyParse();
}

IMEModel::PickResult IMEModel::committedPick(std::string text) {
  PickResult result;
  result.committed = true;
  result.text = std::move(text);
  result.shown = result.text;
  result.thinks = getThinks(result.text);
  return result;
}

IMEModel::PickResult IMEModel::notTaken(std::string earlier) {
  // Nothing more is copied: memory has just run out.
  PickResult result;
  result.taken = false;
  result.text = std::move(earlier);
  return result;
}

IMEModel::PickResult IMEModel::getT9SpWord(const std::string& word) {
  makeUserFolderLeftUnmade();
  const CLexiconWrapper::Pick pick = CLexiconWrapper::pickCand(word, t9SPSelected, t9SelectedPY);
  const bool committed = pick == CLexiconWrapper::Pick::Committed;
  const std::string earlier = Joined(t9SPSelected);
  if (pick == CLexiconWrapper::Pick::NotTaken) {
    if (!inputStack.empty() && inputStack.back() == kPickStep) inputStack.pop_back();
    return notTaken(earlier);
  }
  if (committed) {
    PickResult result = committedPick(earlier + word);
    resetT9Abc();
    return result;
  }
  PickResult result;
  t9SPSelected.push_back(word);
  const std::string pinyin = CLexiconWrapper::getSelectCandPinYin(word);
  t9SPPY.push_back(pinyin);
  t9SelectedPY += pinyin;
  const long all = characterCount(pinyin);
  const long letters = characterCount(Letters(pinyin));
  const std::string rest = substringFromIndex(candSplit, all);
  const long selected = characterCount(t9Select);
  // One entry per pick, also for a pick that took no selection letters, so
  // that backspace undoes each pick with its own share.
  if (t9Select.empty()) {
    t9SPParsed.emplace_back();
    t9LeftCode = substringFromIndex(t9LeftCode, letters);
  } else if (letters > selected) {
    t9SPParsed.push_back(t9Select);
    t9Select.clear();
    t9LeftCode = substringFromIndex(t9LeftCode, letters - selected);
  } else {
    t9SPParsed.push_back(substringToIndex(t9Select, letters));
    t9Select = substringFromIndex(t9Select, letters);
  }
  inputShows = earlier + word + rest;
  result.text = earlier;
  result.shown = inputShows;
  return result;
}

IMEModel::PickResult IMEModel::getSpWord() {
  const std::string word = CLexiconWrapper::getCandWord(abcSP);
  makeUserFolderLeftUnmade();
  const CLexiconWrapper::Pick pick = CLexiconWrapper::pickCand(word, abcSPSelected, abcSelectedPY);
  const bool committed = pick == CLexiconWrapper::Pick::Committed;
  const std::string earlier = Joined(abcSPSelected);
  if (pick == CLexiconWrapper::Pick::NotTaken) return notTaken(earlier);
  if (committed) {
    PickResult result = committedPick(earlier + word);
    reset26();
    return result;
  }
  PickResult result;
  abcSPSelected.push_back(word);
  const std::string pinyin = CLexiconWrapper::getSelectCandPinYin(word);
  abcSPPY.push_back(pinyin);
  abcSelectedPY += pinyin;
  // The pick covers as many typed letters as its pinyin has, whatever the
  // best candidate's split made of them; separators right after those
  // letters go with them. The user's other separators stay in the rest.
  const std::string typed = codeLeft;
  std::size_t cut = 0;
  for (std::size_t letters = Letters(pinyin).size(); cut < typed.size() && letters > 0; ++cut) {
    if (typed[cut] != '\'') --letters;
  }
  while (cut < typed.size() && typed[cut] == '\'') ++cut;
  codeLeft = typed.substr(cut);
  if (codeLeft.empty()) {
    abcSPCode.emplace_back();  // the code stays as it was, so there is nothing to give back
  } else {
    abcSPCode.push_back(typed.substr(0, cut));
    abcCode = codeLeft;
  }
  result.text = earlier;
  return result;
}

IMEModel::PickResult IMEModel::pickWord(const std::string& word, bool nineKey) {
  if (nineKey) {
    inputStack.push_back(kPickStep);
    return getT9SpWord(word);
  }
  abcSP = word;
  return getSpWord();
}

std::string IMEModel::commitWord(const std::string& word, bool nineKey) {
  PickResult result = pickWord(word, nineKey);
  if (result.committed) return result.text;
  // Held back as a partial pick, or not taken for want of memory: the key
  // ends the composition all the same.
  std::vector<std::string>& picks = nineKey ? t9SPSelected : abcSPSelected;
  std::string text = result.text + (result.taken ? picks.back() : word);
  if (nineKey) {
    resetT9Abc();
  } else {
    reset26();
  }
  return text;
}

std::string IMEModel::getAfterSelectCode() {
  const std::string& source = t9LeftCode.empty() ? t9Code : t9LeftCode;
  t9AfterSelectCode = substringFromIndex(source, characterCount(t9Select));
  t9LeftCode = t9AfterSelectCode;
  return t9LeftCode;
}

std::string IMEModel::codeBack(const std::string& code) const {
  return substringToIndex(code, characterCount(code) - 1);
}

void IMEModel::t9Back() {
  if (inputStack.empty()) return;
  const std::string entry = inputStack.back();
  if (IsNumeric(entry)) {
    if (!t9SPSelected.empty()) {
      t9BackCand();
    } else if (t9Select.empty()) {
      t9LeftCode = codeBack(t9LeftCode);
      t9Code = t9LeftCode;
    } else {
      t9LeftCode = codeBack(t9LeftCode);
      t9Code = codeBack(t9Code);
    }
  } else {
    // A syllable of the pad's list gives its digits back in front of the rest.
    const long length = characterCount(entry);
    t9LeftCode = substringFromIndex(t9Code, characterCount(t9Code) - characterCount(t9LeftCode) - length);
    t9Select = substringToIndex(t9Select, characterCount(t9Select) - length);
  }
  inputStack.pop_back();
}

void IMEModel::t9BackCand() {
  if (t9SPSelected.empty()) return;
  t9SPSelected.pop_back();
  std::string pinyin;
  if (!t9SPPY.empty()) {
    pinyin = t9SPPY.back();
    t9SPPY.pop_back();
  }
  t9SelectedPY = Joined(t9SPPY);
  std::string parsed;
  if (!t9SPParsed.empty()) {
    parsed = t9SPParsed.back();
    t9SPParsed.pop_back();
  }
  const long letters = characterCount(Letters(pinyin));
  const long fromSelection = characterCount(parsed);
  t9Select = parsed + t9Select;
  if (fromSelection < letters) {
    // The digits the pick covered come back in front of the digits left.
    const long given = letters - fromSelection;
    t9LeftCode = substringFromIndex(t9Code, characterCount(t9Code) - characterCount(t9LeftCode) - given);
  }
}

void IMEModel::abc26Back() {
  if (abcSPSelected.empty()) {
    abcCode = codeBack(abcCode);
  } else {
    getBackCand();
  }
}

void IMEModel::getBackCand() {
  if (abcSPSelected.empty()) return;
  // Picks made through getSpWord recorded what they took; for picks without
  // that record, the pinyin's letters stand for it.
  const bool recorded = abcSPCode.size() == abcSPSelected.size();
  abcSPSelected.pop_back();
  std::string pinyin;
  if (!abcSPPY.empty()) {
    pinyin = abcSPPY.back();
    abcSPPY.pop_back();
  }
  abcSelectedPY = Joined(abcSPPY);
  std::string taken = Letters(pinyin);
  if (recorded) {
    taken = abcSPCode.back();
    abcSPCode.pop_back();
  }
  abcCand = Joined(abcSPSelected) + pinyin + codeLeft;
  codeLeft = taken + codeLeft;
  abcCode = codeLeft;
}

std::vector<std::string> IMEModel::doIMEByKeyLayout(KeyboardBase*, const std::string&, const std::string&) {
  return {};
}

bool IMEModel::t9TypeDigit(const std::string& digit) {
  if (characterCount(t9Code) >= kMaxT9Code) return false;
  t9Code += digit;
  t9LeftCode += digit;
  inputStack.push_back(digit);
  t9CurCode = digit;
  return true;
}

void IMEModel::t9SelectSyllable(const std::string& syllable) {
  const long length = characterCount(syllable);
  if (characterCount(t9Select) < characterCount(t9Code) && !t9LeftCode.empty()) {
    inputStack.push_back(syllable);
    t9Select += syllable;
    t9LeftCode = substringFromIndex(t9LeftCode, length);
    return;
  }
  // No digit left: the syllable takes the place of the last step.
  long replaced = 0;
  if (!inputStack.empty()) {
    replaced = characterCount(inputStack.back());
    inputStack.pop_back();
  }
  inputStack.push_back(syllable);
  t9Select = substringToIndex(t9Select, characterCount(t9Select) - replaced) + syllable;
  const long left = characterCount(t9LeftCode) + replaced;
  t9LeftCode = substringFromIndex(t9Code, characterCount(t9Code) - left);
  t9LeftCode = substringFromIndex(t9LeftCode, length);
}

}  // namespace tavrini::keyboard
