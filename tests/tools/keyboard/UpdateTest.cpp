// A newer archive in the bundle, met by keyboards that run short of
// descriptors or memory (a phone keyboard runs under tight limits): what the
// user's picks taught the installed dictionaries is never swapped out, and a
// later start installs the newer set with it. The keyboards are processes of
// their own, each under its limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/Processes.h"
#include "tests/tools/ExampleLines.h"

namespace {

using namespace modeltest;

// The learned entries, each picked a few times before the update.
struct Learned {
  const char* letters;
  const char* word;
  Method method;
  EnumMBType type;
  int picks;
};
const Learned kLearned[] = {
    {"nihao", "你好", Method::PY_26, MB_PY_PHRASE, 10},
    {"ma", "马", Method::PY_26, MB_PY_SINGLE, 4},
    {"wqvb", "你好", Method::WB_26, MB_WB_DICT, 3},
};

class UpdateTest : public ModelTest {
 protected:
  // What the installed dictionaries hold, read by a keyboard that installs
  // nothing: the counts the lists show for the learned entries (-1 where one
  // is not listed), and whether the word that only the newer archive has is.
  struct Installed {
    std::map<std::string, int> counts;
    bool newer = false;
  };
  static Installed Read() {
    IMEModel::Startup startup = IMEModel::standardStartup();
    startup.archive.clear();
    Installed installed;
    {
      IMEModel model(startup);
      auto list = [&](const std::string& letters, Method method) {
        model.setInputMethod(method);
        model.reset26();
        model.abcCode = letters;
        return model.getABCWords();
      };
      for (const Learned& entry : kLearned) {
        int& count = installed.counts[std::string(entry.letters) + " " + entry.word];
        count = -1;
        list(entry.letters, entry.method);
        for (const CCandNode* node : *SolSingleton<CDBTableQuery>::Singleton()->GetVectorCandNode()) {
          if (node->m_sWord == entry.word && node->m_nType == entry.type) count = node->m_nFreq;
        }
      }
      installed.newer = Contains(list("lanmu", Method::PY_26), "岚木");
    }
    SolSingleton<CDBTableQuery>::Release();
    return installed;
  }

  // The simulator's keyboard started by the shell, as a user would start
  // it, after `limit` (a shell command such as "ulimit -n 6"); returns what
  // it wrote on standard error.
  std::string StartKeyboard(const std::string& limit) {
    // Under the sanitizers: their check of a dynamic type needs descriptors
    // of its own and, without them, reports each type it could not check
    // (and would stop the keyboard there); their leak check at the end
    // needs some too.
    auto options = [&](const char* name, const std::string& more) {
      const char* now = std::getenv(name);
      return std::string(name) + "='" + (now != nullptr ? std::string(now) + ":" : std::string()) + more +
             "' ";
    };
    const fs::path errors = dir_.path() / "keyboard.err";
    exampletest::RunShell("(" + limit + " && " +
                          options("UBSAN_OPTIONS", "halt_on_error=0:print_stacktrace=0") +
                          options("ASAN_OPTIONS", "detect_leaks=0") + "TAVRINI_BUNDLE='" + Bundle().string() +
                          "' exec " TAVRINI_KEYBOARD_EXE " --home '" + Documents().string() +
                          "' state) </dev/null >/dev/null 2>'" + errors.string() + "'");
    return tavrini::test::ReadFile(errors);
  }

  // A keyboard started in a process of its own after `limit` ran in it;
  // returns what it wrote on standard error.
  std::string StartElsewhere(const std::function<void()>& limit) {
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [&](int) {
          limit();
          IMEModel model;
        },
        dir_.path() / "processes");
    return errors.empty() ? std::string() : errors.front();
  }

  // A start under a limit, and what it is called in a failure.
  struct Limit {
    std::string what;
    std::function<std::string()> start;
  };

  // Learns the entries, puts a newer archive in the bundle and starts a
  // keyboard under each limit on a copy of that home, which must keep what
  // was learned whether it installs the newer set or not; where the carry
  // kept the set out, a later start without the limit installs it with
  // what was learned. Returns what the starts under the limits wrote on
  // standard error.
  std::string UpdateUnder(const std::vector<Limit>& limits) {
    std::string told;
    for (const Learned& entry : kLearned) {
      for (int pick = 0; pick < entry.picks; ++pick) {
        TypeLetters(entry.letters, entry.method);
        EXPECT_TRUE(Model().pickWord(entry.word, false).committed) << entry.word;
      }
    }
    Restart(false);
    const std::map<std::string, int> learned = Read().counts;
    for (const Learned& entry : kLearned)
      EXPECT_EQ(learned.at(std::string(entry.letters) + " " + entry.word), entry.picks) << entry.word;
    const fs::path saved = dir_.path() / "saved";
    fs::copy(Documents(), saved, fs::copy_options::recursive);

    facadetest::SmallDictionaries newer;
    newer.phrases.push_back({"岚木", "lan mu", 900});
    newer.readings.insert(newer.readings.end(), {{"岚", "lan", 900}, {"木", "mu", 900}});
    facadetest::WriteSmallDictionaries(dir_.path() / "newer", newer);
    WriteSmallEnglish(dir_.path() / "newer");
    PackAssets(dir_.path() / "newer", Bundle() / "assets.zip");

    const Limit* keptOut = nullptr;
    int installed = 0;
    for (const Limit& limit : limits) {
      fs::remove_all(Documents());
      fs::copy(saved, Documents(), fs::copy_options::recursive);
      const std::string errors = limit.start();
      told += errors;
      const Installed now = Read();
      EXPECT_EQ(now.counts, learned) << limit.what << (now.newer ? ", newer set installed" : "") << ": "
                                     << errors;
      // Short of descriptors or memory, the archive is not damaged.
      EXPECT_EQ(errors.find("not a readable zip archive"), std::string::npos) << limit.what << ": " << errors;
      if (now.newer) {
        ++installed;
      } else if (const size_t carry = errors.find("to carry the learned use counts");
                 carry != std::string::npos) {
        // Kept out by the carry: one line naming the file and the reason.
        const size_t start = errors.rfind('\n', carry) + 1;
        const std::string line = errors.substr(start, errors.find('\n', carry) - start);
        EXPECT_NE(line.find("cannot read " + Documents().string()), std::string::npos) << line;
        EXPECT_NE(line.find("; the newer dictionaries are not installed at this start"), std::string::npos)
            << line;
        if (keptOut == nullptr) keptOut = &limit;
      }
    }
    EXPECT_GT(installed, 0);
    if (keptOut == nullptr) {
      ADD_FAILURE() << "no limit met the carry";
      return told;
    }

    fs::remove_all(Documents());
    fs::copy(saved, Documents(), fs::copy_options::recursive);
    keptOut->start();
    EXPECT_FALSE(Read().newer) << keptOut->what;
    EXPECT_EQ(StartKeyboard("true"), "");
    const Installed after = Read();
    EXPECT_TRUE(after.newer);
    EXPECT_EQ(after.counts, learned);
    return told;
  }
};

// From no descriptor left to enough, so that each step of the installation
// meets the limit somewhere: the lock, the archive, the installed files, the
// newer ones. The keyboards are started by the shell, as a user starts one.
TEST_F(UpdateTest, AKeyboardShortOfDescriptorsNeverSwapsOutWhatWasLearned) {
  std::vector<Limit> limits;
  for (int most = 3; most <= 16; ++most) {
    const std::string limit = "ulimit -n " + std::to_string(most);
    limits.push_back({limit, [this, limit] { return StartKeyboard(limit); }});
  }
  const std::string told = UpdateUnder(limits);
  // An archive that could not be opened is named with the system's reason.
  EXPECT_NE(told.find("cannot open " + (Bundle() / "assets.zip").string() + ": " + std::strerror(EMFILE)),
            std::string::npos);
}

// From no page of memory left to enough, in keyboards forked from this
// process, each limited to what it has and a few pages more.
TEST_F(UpdateTest, AKeyboardShortOfMemoryNeverSwapsOutWhatWasLearned) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer aborts where memory runs out";
#endif
  std::vector<Limit> limits;
  for (const rlim_t pages : {0, 1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024}) {
    limits.push_back({std::to_string(pages) + " spare pages", [this, pages] {
                        return StartElsewhere([pages] { tavrini::test::LimitAddressSpace(pages * 4096); });
                      }});
  }
  UpdateUnder(limits);
}

}  // namespace
