// Queries and picks of a started keyboard whose memory runs out: each answers
// empty, or takes the pick as never made, with one line, the keyboard goes
// on, and the next query with memory back answers as usual; what picks kept
// is written or told lost at the end. Every keyboard is a process of its
// own, forked from this one.
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/base/SolSingleton.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinMultipleManager.h"
#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Processes.h"
#include "tests/support/QueryOne.h"

namespace {

using namespace modeltest;

std::string Joined(const Words& words) {
  std::string text;
  for (const std::string& word : words) text += word + " ";
  return text;
}

// The lines of `text` that begin with "tavrini: ".
Words EngineLines(const std::string& text) {
  Words lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with("tavrini: ")) lines.push_back(line);
  }
  return lines;
}

const std::string kShort = std::string(": ") + std::strerror(ENOMEM) + "; ";

class MemoryRunsOutTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    // Installed by a start with memory: the keyboards forked later meet
    // their queries and picks, not the installation.
    ASSERT_TRUE(Contains(TypeLetters("nihao"), "你好"));
    Restart(false);
  }

  // Runs `body` with a keyboard started in a process of its own; what it
  // wrote on standard error.
  std::string InKeyboard(const std::function<void(IMEModel&)>& body) {
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [&](int) {
          IMEModel::Startup startup = IMEModel::standardStartup();
          startup.storedCharacterSet = false;
          IMEModel model(startup);
          IMEModel::silenceEngineDiagnostics();
          body(model);
#ifdef __SANITIZE_ADDRESS__
          // Nothing that the failures cut short is left unreachable (the
          // child's end runs no leak check of its own).
          EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory leaked";
#endif
          // What failed in the child is told on its standard output, which
          // its end does not flush.
          std::fflush(stdout);
        },
        dir_.path() / "processes");
    return errors.empty() ? std::string() : errors.front();
  }
};

// Fails every allocation from the `from`-th on while it lives, as memory
// that has run out; `made` gets how many were made meanwhile.
class ShortOfMemory {
 public:
  ShortOfMemory(long from, long& made,
                testmemory::WhileUnwinding unwinding = testmemory::WhileUnwinding::Served)
      : m_made(made) {
    testmemory::FailAllocationsFrom(from, unwinding);
  }
  ~ShortOfMemory() { m_made = testmemory::StopFailingAllocations(); }
  ShortOfMemory(const ShortOfMemory&) = delete;
  ShortOfMemory& operator=(const ShortOfMemory&) = delete;

 private:
  long& m_made;
};

// Whether the operations below refuse the allocations made while an
// exception is handled or unwinds too.
testmemory::WhileUnwinding g_unwinding = testmemory::WhileUnwinding::Served;

// An operation of the engine's bridge, as the keyboard calls it, short of
// memory from the `from`-th allocation of the call on: what it answered, and
// then what the engine shows for it (with memory), as text.
struct Operation {
  const char* name;
  std::function<void()> prepare;  // with memory
  std::function<std::string(long from, long& made)> run;
  bool pick;
};

const char* Outcome(CLexiconWrapper::Pick pick) {
  switch (pick) {
    case CLexiconWrapper::Pick::Committed:
      return "committed";
    case CLexiconWrapper::Pick::HeldBack:
      return "held back";
    default:
      return "not taken";
  }
}

const Operation kOperations[] = {
    {"letters", [] { CLexiconWrapper::setInputMethod(PY_26); },
     [](long from, long& made) {
       Words words;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         words = CLexiconWrapper::queryNormal("nihao");
       }
       return Joined(words) + "| " + CLexiconWrapper::getCandSplit();
     },
     false},
    // Five syllables, which the composer cuts into runs and joins into one
    // sentence.
    {"a nine-key sentence", [] { CLexiconWrapper::setInputMethod(PY_9G); },
     [](long from, long& made) {
       const std::string digits = "644266442662";  // made with memory
       Words words;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         words = CLexiconWrapper::querySelect("", digits);
       }
       return Joined(words) + "| " + CLexiconWrapper::getCandSplit();
     },
     false},
    {"nine-key digits", [] { CLexiconWrapper::setInputMethod(PY_9G); },
     [](long from, long& made) {
       Words words;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         words = CLexiconWrapper::querySelect("", "64426");
       }
       return Joined(words) + "| " + Joined(CLexiconWrapper::getFirst9GPyParse()) + "| " +
              CLexiconWrapper::getCandSplit();
     },
     false},
    {"association words", [] { CLexiconWrapper::setInputMethod(PY_26); },
     [](long from, long& made) {
       Words words;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         words = CLexiconWrapper::getThinkVectorCandNode("你好");
       }
       return Joined(words) + "|";
     },
     false},
    {"a partial pick",
     [] {
       CLexiconWrapper::setInputMethod(PY_26);
       CLexiconWrapper::queryNormal("nihaozhongguo");
     },
     [](long from, long& made) {
       CLexiconWrapper::Pick pick;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         pick = CLexiconWrapper::pickCand("你好", {}, "");
       }
       return std::string(Outcome(pick)) + " " + CLexiconWrapper::getSelectCandPinYin("");
     },
     true},
    // A pick whose learning writes to the user database (the composed
    // sentence, a learned phrase from its first pick on).
    {"a sentence pick",
     [] {
       CLexiconWrapper::setInputMethod(PY_26);
       CLexiconWrapper::queryNormal("nihaozhongguo");
     },
     [](long from, long& made) {
       CLexiconWrapper::Pick pick;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         pick = CLexiconWrapper::pickCand("你好中国", {}, "");
       }
       return std::string(Outcome(pick));
     },
     true},
    {"a nine-key pick",
     [] {
       CLexiconWrapper::setInputMethod(PY_9G);
       CLexiconWrapper::querySelect("", "64426");
     },
     [](long from, long& made) {
       CLexiconWrapper::Pick pick;
       {
         const ShortOfMemory short_(from, made, g_unwinding);
         pick = CLexiconWrapper::pickCand("你好", {}, "");
       }
       return std::string(Outcome(pick));
     },
     true},
};

Words ListFor(IMEModel& model, const std::string& code) {
  model.setInputMethod(Method::PY_26);
  model.reset26();
  model.abcCode = code;
  return model.getABCWords();
}

// At each allocation (or, for a long one, at points spread over them) of
// each query or pick the keyboard asks of the engine, the allocations fail
// from there on: the operation
// answers as usual (the point lay past its last allocation), or says one
// line and answers as one that never ran (no list, no split shown, the pick
// not taken), or, for a pick whose learning ran short, commits and keeps
// that for the next pick; then, with memory back, it answers as usual (and
// writes what was kept, saying nothing). The composer's caches are emptied
// before each short run, so that every run composes; the run with memory
// after it either composes afresh too, or answers from what the short run
// left in the caches, as a run answers from what a clean run left there.
// Then the same with no memory even for what a failure sets off (catch
// blocks, destructors), at fewer points: what runs while unwinding is much
// the same wherever the failure falls. In the sanitizer build, nothing that
// the failures cut short is leaked.
TEST_F(MemoryRunsOutTest, AQueryOrPickShortOfMemoryAnswersEmptyWithOneLineAndTheNextAsUsual) {
  const struct {
    const char* name;
    bool cachesEmptiedAfter;
    testmemory::WhileUnwinding unwinding;
    long everyUpTo;  // an operation of at most so many allocations fails at each
    long spread;     // a longer one at so many points spread over them
  } modes[] = {
      {"caches emptied", true, testmemory::WhileUnwinding::Served, 1000, 50},
      {"caches left as the short run left them", false, testmemory::WhileUnwinding::Served, 1000, 50},
      {"no memory while unwinding", true, testmemory::WhileUnwinding::Refused, 100, 10},
  };
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.name);
    const std::string errors = InKeyboard([&mode](IMEModel&) {
      g_unwinding = mode.unwinding;
      int operationsShort = 0;
      for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        const auto run = [&](long failFrom, long& made, bool emptyCaches = true) {
          if (emptyCaches) SolSingleton<CPinYinMultipleManager>::Singleton()->SelectData();
          operation.prepare();
          return operation.run(failFrom, made);
        };
        long made = 0;
        const std::string usual = run(LONG_MAX, made);
        ASSERT_GT(made, 0);
        ASSERT_NE(usual.substr(0, 1), "|") << "nothing to compare";
        long madeAgain = 0;
        const std::string usualFromCaches = run(LONG_MAX, madeAgain, mode.cachesEmptiedAfter);
        int shortRuns = 0;
        // Every allocation of a short operation, a leak or a double free may sit
        // at a single one; points spread over a long one.
        const long step = made <= mode.everyUpTo ? 1 : made / mode.spread;
        for (long from = 0; from < made; from += step) {
          SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th of " + std::to_string(made));
          long madeNow = 0;
          testing::internal::CaptureStderr();
          const std::string answer = run(from, madeNow);
          const Words said = EngineLines(testing::internal::GetCapturedStderr());
          if (answer != usual) {
            ++shortRuns;
            ASSERT_EQ(said.size(), 1u) << answer << testing::PrintToString(said);
            EXPECT_NE(said[0].find(kShort), std::string::npos) << said[0];
            if (operation.pick) {
              EXPECT_EQ(answer.substr(0, 9), "not taken");
              EXPECT_EQ(said[0].rfind("tavrini: cannot pick ", 0), 0u) << said[0];
            } else {
              EXPECT_EQ(answer.find_first_not_of("| "), std::string::npos) << answer;
            }
          } else if (operation.pick && !said.empty()) {
            // Taken, its learning kept for the next pick, which writes it.
            ++shortRuns;
            ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
            EXPECT_EQ(said[0].rfind("tavrini: cannot write the ", 0), 0u) << said[0];
            EXPECT_NE(said[0].find(kShort), std::string::npos) << said[0];
          } else {
            EXPECT_EQ(said, Words{});
          }
          testing::internal::CaptureStderr();
          EXPECT_EQ(run(LONG_MAX, madeNow, mode.cachesEmptiedAfter), usualFromCaches);
          EXPECT_EQ(EngineLines(testing::internal::GetCapturedStderr()), Words{});
        }
        // Where the node pool serves what a partial pick needs (builds without
        // the address sanitizer), no allocation of it changes its answer.
        operationsShort += shortRuns > 0 ? 1 : 0;
      }
      EXPECT_GE(operationsShort, static_cast<int>(std::size(kOperations)) - 1);
    });
    EXPECT_EQ(EngineLines(errors), Words{}) << errors;
  }
}

// A list whose split, or the readings of whose digits, cannot be had for
// want of memory is shown without them: a pick from it is learned as a pick
// from any list is, one more count of the sentence for every pick, as in a
// clean run; the only line is the one that says what is not shown.
TEST_F(MemoryRunsOutTest, APickFromAListShownWithoutItsSplitIsLearnedAsAnyPick) {
  const std::string sentence = "你好中国";
  const std::string errors = InKeyboard([&sentence](IMEModel& model) {
    const auto letters = [&] { return ListFor(model, "nihaozhongguo"); };
    const auto digits = [&] {
      model.setInputMethod(Method::PY_9G);
      model.resetT9Abc();
      for (const char digit : std::string("6442694664486")) model.t9TypeDigit(std::string(1, digit));
      return model.getT9Words();
    };
    const struct {
      const char* name;
      bool nineKey;
      std::function<void()> read;
      const char* line;
    } reads[] = {
        {"the split of letters", false, [] { CLexiconWrapper::getCandSplit(); },
         "tavrini: cannot split the best candidate's code"},
        {"the split of digits", true, [] { CLexiconWrapper::getCandSplit(); },
         "tavrini: cannot split the best candidate's code"},
        {"the readings of digits", true, [] { CLexiconWrapper::getFirst9GPyParse(); },
         "tavrini: cannot list the readings of the digits"},
    };
    int picks = 0;
    for (const auto& read : reads) {
      SCOPED_TRACE(read.name);
      const auto list = [&] { return read.nineKey ? digits() : letters(); };
      ASSERT_TRUE(Contains(list(), sentence));
      long made = 0;
      {
        const ShortOfMemory withMemory(LONG_MAX, made);
        read.read();
      }
      ASSERT_GT(made, 0);
      int shortRuns = 0;
      for (long from = 0; from < made; ++from) {
        SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th of " + std::to_string(made));
        ASSERT_TRUE(Contains(list(), sentence));
        long madeNow = 0;
        testing::internal::CaptureStderr();
        {
          const ShortOfMemory short_(from, madeNow);
          read.read();
        }
        EXPECT_TRUE(model.pickWord(sentence, read.nineKey).committed);
        ++picks;
        const Words said = EngineLines(testing::internal::GetCapturedStderr());
        if (said.empty()) continue;
        ++shortRuns;
        ASSERT_EQ(said.size(), 1u) << testing::PrintToString(said);
        EXPECT_EQ(said[0].rfind(read.line, 0), 0u) << said[0];
        EXPECT_NE(said[0].find(kShort), std::string::npos) << said[0];
      }
      EXPECT_GT(shortRuns, 0);
    }
    std::fprintf(stderr, "child: %d picks\n", picks);
  });
  EXPECT_EQ(EngineLines(errors), Words{}) << errors;
  const size_t at = errors.find("child: ");
  ASSERT_NE(at, std::string::npos) << errors;
  const int picks = std::stoi(errors.substr(at + 7));
  EXPECT_GT(picks, 0);
  // Every pick counted once the keyboard is gone, as a clean run's are.
  EXPECT_EQ(tavrini::test::QueryOne(
                UserDatabase(), "select sum(Freq) from PinYinUserPhraseV2 where Word = '" + sentence + "'"),
            std::to_string(picks))
      << errors;
}

// A query cut short by memory that runs out while it composes leaves the
// composer's settings as it found them: the query after it, with memory,
// answers as after a clean run of the first (a lone vowel composed turns the
// completion of partial syllables off for its lookup, and a partial syllable
// typed next needs it on). A partial syllable composed reads every syllable
// it may begin in one walk, whose lists are freed when it is cut short (the
// sanitizer build's leak check).
TEST_F(MemoryRunsOutTest, AQueryCutShortLeavesTheNextAsAfterACleanOne) {
  const std::string errors = InKeyboard([](IMEModel&) {
    const struct {
      const char* cut;
      const char* next;
    } pairs[] = {{"nihaoa", "zhon"}, {"nihaozho", "zhon"}, {"zhoa", "zhon"}};
    CLexiconWrapper::setInputMethod(PY_26);
    for (const auto& pair : pairs) {
      SCOPED_TRACE(std::string(pair.cut) + " then " + pair.next);
      const auto run = [&](long from, long& made) {
        SolSingleton<CPinYinMultipleManager>::Singleton()->SelectData();
        {
          const ShortOfMemory short_(from, made);
          CLexiconWrapper::queryNormal(pair.cut);
        }
        return Joined(CLexiconWrapper::queryNormal(pair.next));
      };
      long made = 0;
      const std::string clean = run(LONG_MAX, made);
      ASSERT_FALSE(clean.empty()) << "nothing to compare";
      const long step = made <= 2000 ? 1 : made / 100;
      for (long from = 0; from < made; from += step) {
        SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th of " + std::to_string(made));
        long madeNow = 0;
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(from, madeNow), clean);
        testing::internal::GetCapturedStderr();
      }
    }
  });
  EXPECT_EQ(EngineLines(errors), Words{}) << errors;
}

// The first candidate freed on a thread, with memory run out (operator new
// and the C library's allocations alike): the thread's list of freed nodes
// registers nothing that needs memory, so the query says its line and the
// keyboard goes on. Each run is on a thread of its own, the first free of
// the query the first of the thread.
TEST_F(MemoryRunsOutTest, TheFirstQueryOfAThreadShortOfMemoryNeverAborts) {
  const std::string errors = InKeyboard([](IMEModel&) {
    CLexiconWrapper::setInputMethod(PY_26);
    const auto onNewThread = [](long from) {
      long made = 0;
      std::thread([&] {
        const ShortOfMemory short_(from, made, g_unwinding);
        CLexiconWrapper::queryNormal("nihao");
      }).join();
      return made;
    };
    const long made = onNewThread(LONG_MAX);
    ASSERT_GT(made, 0);
    const long step = made <= 200 ? 1 : made / 200;
    for (long from = 0; from < made; from += step) {
      testing::internal::CaptureStderr();
      onNewThread(from);
      testing::internal::GetCapturedStderr();
    }
    std::fprintf(stderr, "child: queried\n");
  });
  EXPECT_NE(errors.find("child: queried\n"), std::string::npos) << errors;
}

// Picks kept while another process holds the user database, and among them
// one whose memory ran out: that one is not taken, and says so; the others
// are written once the database is free (here during the keyboard's last
// wait at its end), or told lost in one line at the end.
TEST_F(MemoryRunsOutTest, PicksKeptBesideOneShortOfMemoryAreWrittenOrToldLostAtTheEnd) {
  for (const bool freed : {false, true}) {
    SCOPED_TRACE(freed ? "the database freed at the end" : "the database held to the end");
    tavrini::test::ServingProcess holder([path = UserDatabase().string()](const std::string& request) {
      static sqlite3* handle = nullptr;
      if (request == "hold") {
        sqlite3_open(path.c_str(), &handle);
        return std::string(
            sqlite3_errstr(sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr)));
      }
      sqlite3_close_v2(handle);
      return std::string("free");
    });
    ASSERT_EQ(holder.Ask("hold"), sqlite3_errstr(SQLITE_OK));
    const fs::path scratch = dir_.path() / "processes";
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [](int) {
          IMEModel::Startup startup = IMEModel::standardStartup();
          startup.storedCharacterSet = false;
          IMEModel model(startup);
          IMEModel::silenceEngineDiagnostics();
          const auto pick = [&] {
            EXPECT_TRUE(Contains(ListFor(model, "nihaozhongguo"), "你好中国"));
            return model.pickWord("你好中国", false);
          };
          for (int k = 0; k < 2; ++k) EXPECT_TRUE(pick().committed);
          EXPECT_TRUE(Contains(ListFor(model, "nihaozhongguo"), "你好中国"));
          testmemory::FailAllocationsFrom(0);
          const IMEModel::PickResult notTaken = model.pickWord("你好中国", false);
          testmemory::StopFailingAllocations();
          EXPECT_FALSE(notTaken.taken);
          EXPECT_FALSE(notTaken.committed);
          for (int k = 0; k < 2; ++k) EXPECT_TRUE(pick().committed);
          std::fprintf(stderr, "child: picked\n");
        },
        scratch,
        [&] {
          if (!freed) return;
          for (int waited = 0; waited < 3000; waited += 10) {
            if (tavrini::test::ReadFile(scratch / "child-0.err").find("child: picked") != std::string::npos)
              break;
            usleep(10000);
          }
          holder.Ask("let go");
        });
    ASSERT_EQ(errors.size(), 1u);
    const Words said = EngineLines(errors[0]);
    const std::string notTaken = "tavrini: cannot pick 你好中国" + kShort + "the pick is not taken";
    EXPECT_EQ(std::count(said.begin(), said.end(), notTaken), 1) << errors[0];
    const std::string lost =
        "tavrini: the user database is still held by another process: 4 picks kept for it are lost";
    EXPECT_EQ(std::count(said.begin(), said.end(), lost), freed ? 0 : 1) << errors[0];
    if (!freed) holder.Ask("let go");
    EXPECT_EQ(tavrini::test::QueryOne(UserDatabase().string(),
                                      "select Freq from PinYinUserPhraseV2 where Word = '你好中国'"),
              freed ? "4" : "none")
        << errors[0];
  }
}

// Typing and picking in keyboards forked from this process, each left a
// little memory once started, and no address space beyond what it holds:
// memory runs out in queries, picks and the user database's statements, as
// under `ulimit -v`, and no keyboard aborts; each query or pick it ran short
// in says so in one line. The room left grows from none until a keyboard
// types and picks without running short, whatever the build's footprint.
TEST_F(MemoryRunsOutTest, TypingAndPickingShortOfAddressSpaceNeverAborts) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
  int shortOfMemory = 0;
  bool enough = false;
  for (size_t spare = 0; !enough && spare <= (64u << 20); spare = spare == 0 ? 1024 : 2 * spare) {
    SCOPED_TRACE(std::to_string(spare) + " bytes spare");
    const std::string errors = InKeyboard([spare](IMEModel& model) {
      testmemory::LeaveMemory(spare);
      for (int round = 0; round < 20; ++round) {
        for (const char* code : {"nihao", "zhongguo", "ni"}) {
          const Words words = ListFor(model, code);
          if (!words.empty()) model.pickWord(words.front(), false);
        }
        model.setInputMethod(Method::PY_9G);
        model.resetT9Abc();
        for (const char* digit : {"6", "4", "4", "2", "6"}) model.t9TypeDigit(digit);
        const Words words = model.getT9Words();
        model.getFirst9GPyParse();
        if (!words.empty()) model.pickWord(words.front(), true);
      }
      std::fprintf(stderr, "child: typed\n");
    });
    EXPECT_NE(errors.find("child: typed\n"), std::string::npos) << errors;
    int shortHere = 0;
    for (const std::string& line : EngineLines(errors)) {
      if (!line.starts_with("tavrini: cannot answer ") && !line.starts_with("tavrini: cannot pick ") &&
          !line.starts_with("tavrini: cannot split ") && !line.starts_with("tavrini: cannot list ") &&
          !line.starts_with("tavrini: cannot find "))
        continue;
      ++shortHere;
      EXPECT_NE(line.find(kShort), std::string::npos) << line;
    }
    shortOfMemory += shortHere;
    enough = shortHere == 0;
  }
  EXPECT_GT(shortOfMemory, 0) << "no limit met a query or a pick";
  EXPECT_TRUE(enough) << "no limit left room for every query and pick";
}

}  // namespace
