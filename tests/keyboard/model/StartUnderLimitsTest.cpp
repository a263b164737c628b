// Starts of the keyboard short of descriptors or memory (a phone keyboard
// runs under tight limits): each either types as usual or says in one line
// what it runs without and why, and none aborts. Every start is a process
// of its own, forked under its limit.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "engine/facade/LexiconOperation.h"
#include "tests/keyboard/model/ModelFixture.h"
#include "tests/support/FailingAllocations.h"
#include "tests/support/Processes.h"

namespace {

using namespace modeltest;

constexpr char kListed[] = "child: 你好 listed";

// The lines of `text` that begin with `prefix`.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

class StartUnderLimitsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_FALSE(HasFatalFailure());
    // Installed by a start without limits, so that the starts under them
    // meet the engine's loads, not the installation; typing once here also
    // fills the undefined behaviour sanitizer's cache of the types it
    // checks, which the children inherit: it needs descriptors of its own
    // to check one that it has not met.
    ASSERT_TRUE(Contains(TypeLetters("nihao"), "你好"));
    Restart(false);
  }

  // What a keyboard started in a process of its own after `limit` ran in
  // it wrote on standard error, with kListed when it listed 你好 for nihao.
  // With `install` false, it installs nothing (the dictionaries may be
  // changed on purpose).
  std::string StartElsewhere(const std::function<void()>& limit, bool install = true) {
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [&](int) {
          limit();
          IMEModel::Startup startup = IMEModel::standardStartup();
          startup.storedCharacterSet = false;
          if (!install) startup.archive.clear();
          IMEModel model(startup);
          IMEModel::silenceEngineDiagnostics();
          model.setInputMethod(Method::PY_26);
          model.abcCode = "nihao";
          if (Contains(model.getABCWords(), "你好")) std::fprintf(stderr, "%s\n", kListed);
        },
        dir_.path() / "processes");
    return errors.empty() ? std::string() : errors.front();
  }

  // Starts under each limit; every one lists 你好 or says in one line what
  // the engine runs without. Returns the lines said, those that name the
  // archive, and how many listed.
  struct Starts {
    std::vector<std::string> lines;
    std::vector<std::string> archiveLines;
    int listed = 0;
  };
  Starts StartUnder(const std::vector<std::pair<std::string, std::function<void()>>>& limits) {
    Starts starts;
    for (const auto& [what, limit] : limits) {
      const std::string errors = StartElsewhere(limit);
      const bool listed = errors.find(kListed) != std::string::npos;
      std::vector<std::string> said = LinesStartingWith(errors, "tavrini: cannot load ");
      for (std::string& line : LinesStartingWith(errors, "tavrini: cannot start the engine"))
        said.push_back(line);
      EXPECT_TRUE(listed || !said.empty()) << what << ": neither listed nor said why:\n" << errors;
      EXPECT_LE(said.size(), 1u) << what << ":\n" << errors;
      starts.listed += listed ? 1 : 0;
      starts.lines.insert(starts.lines.end(), said.begin(), said.end());
      for (const std::string& line : LinesStartingWith(errors, "tavrini: ")) {
        if (line.find((Bundle() / "assets.zip").string()) != std::string::npos)
          starts.archiveLines.push_back(line);
      }
    }
    return starts;
  }
};

// From no descriptor left to enough for every dictionary file.
TEST_F(StartUnderLimitsTest, AStartShortOfDescriptorsNamesTheDictionariesItRunsWithout) {
  std::vector<std::pair<std::string, std::function<void()>>> limits;
  for (rlim_t spare = 0; spare <= 10; ++spare) {
    limits.push_back(
        {std::to_string(spare) + " spare descriptors", [spare] {
           // Descriptors go to the lowest free number: the limit
           // counts from there.
           const int lowest = dup(STDIN_FILENO);
           close(lowest);
           const rlimit limit{static_cast<rlim_t>(lowest) + spare, static_cast<rlim_t>(lowest) + spare};
           setrlimit(RLIMIT_NOFILE, &limit);
         }});
  }
  const Starts starts = StartUnder(limits);
  EXPECT_GT(starts.listed, 0);
  ASSERT_FALSE(starts.lines.empty()) << "no limit kept a dictionary out";
  // The files by their path, with the system's reason.
  const std::string folder = DictFolder().string() + "/";
  for (const std::string& line : starts.lines) {
    EXPECT_EQ(line.rfind("tavrini: cannot load " + folder, 0), 0u) << line;
    EXPECT_NE(line.find(std::string("(") + std::strerror(EMFILE) + "); the engine runs without"),
              std::string::npos)
        << line;
  }
  // An archive that cannot be read (no descriptor for it) installs nothing,
  // and its line says what the engine runs on.
  ASSERT_FALSE(starts.archiveLines.empty()) << "no limit kept the archive out";
  for (const std::string& line : starts.archiveLines) {
    EXPECT_TRUE(line.ends_with(
        "; nothing is installed at this start, the engine runs on the dictionaries installed before"))
        << line;
  }
}

// A first start short of descriptors that cannot install the dictionaries
// says so in one line that names no folder gone by then, and that the
// engine runs without them; the next start installs them.
TEST_F(StartUnderLimitsTest, AFirstStartThatCannotInstallSaysTheEngineRunsWithoutTheDictionaries) {
  int uninstalled = 0;
  for (rlim_t spare = 0; spare <= 10; ++spare) {
    SCOPED_TRACE(std::to_string(spare) + " spare descriptors");
    Restart(false);
    fs::remove_all(Documents());
    const std::string errors = StartElsewhere([spare] {
      const int lowest = dup(STDIN_FILENO);
      close(lowest);
      const rlimit limit{static_cast<rlim_t>(lowest) + spare, static_cast<rlim_t>(lowest) + spare};
      setrlimit(RLIMIT_NOFILE, &limit);
    });
    EXPECT_EQ(errors.find("/.extract-"), std::string::npos) << errors;
    // What the installation extracted goes with it, also when the
    // descriptors it walked the folder with ran out.
    std::error_code ec;
    for (fs::directory_iterator it(Documents(), ec), end; !ec && it != end; it.increment(ec))
      EXPECT_FALSE(it->path().filename().string().starts_with(".extract-")) << it->path();
    if (fs::exists(DictFolder())) continue;
    ++uninstalled;
    EXPECT_NE(errors.find("; the dictionaries could not be installed: the engine runs without them, and the "
                          "next start tries again\n"),
              std::string::npos)
        << errors;
    Restart();
    EXPECT_TRUE(Contains(TypeLetters("nihao"), "你好"));
  }
  EXPECT_GT(uninstalled, 0) << "no limit kept the installation out";
}

// From no page of memory left to enough, in keyboards forked from this
// process, each limited to what it has and a few pages more.
TEST_F(StartUnderLimitsTest, AStartShortOfMemoryNeverAborts) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
  std::vector<std::pair<std::string, std::function<void()>>> limits;
  for (const rlim_t pages : {0, 16, 64, 128, 256, 384, 512, 768, 1024, 1536, 2048, 4096, 8192}) {
    limits.push_back({std::to_string(pages) + " spare pages",
                      [pages] { tavrini::test::LimitAddressSpace(pages * 4096); }});
  }
  const Starts starts = StartUnder(limits);
  EXPECT_GT(starts.listed, 0);
  EXPECT_FALSE(starts.lines.empty()) << "no limit met the start";
  for (const std::string& line : starts.lines)
    EXPECT_NE(line.find(std::strerror(ENOMEM)), std::string::npos) << line;
}

// A dictionary larger than the memory left, mapped (lx.dat) or read onto
// the heap (py.s.dat): the engine starts without it and names it.
TEST_F(StartUnderLimitsTest, ADictionaryLargerThanTheMemoryLeftIsNamedAndLeftOut) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer reserves address space of its own";
#endif
  constexpr rlim_t kSpare = 32u << 20;
  const struct {
    const char* file;
    bool listed;  // 你好 listed all the same
  } cases[] = {{"lx.dat", true}, {"py.s.dat", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path saved = dir_.path() / "saved";
    fs::copy_file(DictFolder() / c.file, saved, fs::copy_options::overwrite_existing);
    // Within the size a dictionary may have, beyond the memory left.
    fs::resize_file(DictFolder() / c.file, kSpare + (16u << 20));
    const std::string errors = StartElsewhere([] { tavrini::test::LimitAddressSpace(kSpare); }, false);
    fs::copy_file(saved, DictFolder() / c.file, fs::copy_options::overwrite_existing);
    EXPECT_EQ(LinesStartingWith(errors, "tavrini: cannot load "),
              std::vector<std::string>{"tavrini: cannot load " + (DictFolder() / c.file).string() + " (" +
                                       std::strerror(ENOMEM) + "); the engine runs without it"})
        << errors;
    if (c.listed) {
      EXPECT_NE(errors.find(kListed), std::string::npos) << errors;
    }
  }
}

// Memory that runs out at points spread over a start, each in a process of
// its own, with the user tables' memory short or not: a start that cannot
// have what it needs is released whole, says that alone in one line (not
// what the user tables met on the way), answers nothing, and a later start
// types. One that starts says what the user tables met.
TEST_F(StartUnderLimitsTest, AStartWhoseMemoryRunsOutIsReleasedSaysSoAloneAndALaterOneTypes) {
  const std::string dict = DictFolder().string() + "/";
  const std::string user = (Documents() / "assets" / "user").string() + "/";
  struct Start {
    std::string errors;  // all it wrote
    long made = -1;      // allocations
    size_t answered = 0;
    int released = 0;
  };
  // A start whose allocations fail from the `from`-th on, followed by a
  // start without failures in the same process (kListed when it lists 你好).
  const auto start = [&](long from, bool storeShort) {
    Start started;
    const std::vector<std::string> errors = tavrini::test::RunProcesses(
        1,
        [&](int) {
          const DictionaryInstallHooks hooks;
          // Not a byte more than SQLite holds now.
          if (storeShort) sqlite3_hard_heap_limit64(std::max<sqlite3_int64>(sqlite3_memory_used(), 1));
          testmemory::FailAllocationsFrom(from);
          CLexiconOperation::InitDBSystem(dict, user, hooks, false);
          const long made = testmemory::StopFailingAllocations();
          sqlite3_hard_heap_limit64(0);
          CLexiconOperation::SetInputMethod(PY_26);
          const size_t answered = CLexiconOperation::QueryNormal("nihao").size();
          const bool released = SolSingleton<CPinYinManager>::Peek() == nullptr;
          std::fprintf(stderr, "child: made %ld, answered %zu, released %d\n", made, answered, released);
          CLexiconOperation::InitDBSystem(dict, user, hooks, false);
          if (Contains(CLexiconOperation::QueryNormal("nihao"), "你好"))
            std::fprintf(stderr, "%s\n", kListed);
          CLexiconOperation::Release();
        },
        dir_.path() / "processes");
    started.errors = errors.empty() ? std::string() : errors.front();
    const std::vector<std::string> told = LinesStartingWith(started.errors, "child: made ");
    if (told.size() == 1) {
      std::sscanf(told[0].c_str(), "child: made %ld, answered %zu, released %d", &started.made,
                  &started.answered, &started.released);
    }
    return started;
  };
  const std::string cannotStart = std::string("tavrini: cannot start the engine: ") + std::strerror(ENOMEM) +
                                  "; no candidates are offered until a later start";
  for (const bool storeShort : {false, true}) {
    SCOPED_TRACE(storeShort ? "the user tables short of memory" : "the user tables with memory");
    const Start whole = start(std::numeric_limits<long>::max(), storeShort);
    ASSERT_GT(whole.made, 0) << whole.errors;
    EXPECT_GT(whole.answered, 0u) << whole.errors;
    EXPECT_EQ(LinesStartingWith(whole.errors, "tavrini: ").empty(), !storeShort) << whole.errors;
    for (const long from :
         {0L, whole.made / 8, whole.made / 4, whole.made / 2, 3 * whole.made / 4, whole.made - 1}) {
      SCOPED_TRACE("allocations fail from the " + std::to_string(from) + "th of " +
                   std::to_string(whole.made));
      const Start failed = start(from, storeShort);
      EXPECT_GE(failed.made, from) << failed.errors;
      EXPECT_EQ(LinesStartingWith(failed.errors, "tavrini: "), std::vector<std::string>{cannotStart})
          << failed.errors;
      EXPECT_EQ(failed.answered, 0u) << failed.errors;
      EXPECT_TRUE(failed.released) << failed.errors;
      EXPECT_NE(failed.errors.find(kListed), std::string::npos) << failed.errors;
    }
  }
}

// The harness the tests above rely on: what escapes a child ends the child,
// which fails the test, and not the runner's copy in it, whose fixture
// would delete the parent's home on its way out.
TEST_F(StartUnderLimitsTest, AChildThatThrowsEndsThereAndLeavesTheHomeAlone) {
  std::vector<std::string> errors;
  EXPECT_NONFATAL_FAILURE(
      errors = tavrini::test::RunProcesses(
          1, [](int) { throw std::runtime_error("out of something"); }, dir_.path() / "processes"),
      "ended with status");
  EXPECT_TRUE(fs::exists(UserDatabase()));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("out of something"), std::string::npos) << errors[0];
}

}  // namespace
