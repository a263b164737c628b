// tavrini-engine-bench: types sentences key by key through the engine bridge,
// querying after every key as the keyboard's model does, and reports the
// time of each keystroke's query, how often the expected text comes first,
// the start-up time and the peak memory: resident, and dirty (the pages the
// system cannot drop: anonymous and written file-backed ones), sampled after
// every keystroke.
//
// Input lines: pinyin<TAB>expected text (spaces and apostrophes in the pinyin
// are ignored; "#" starts a comment line).
//
// --dump FILE writes every keystroke's typed code and whole candidate list, so
// that two builds can be compared list by list. --random-keys N types N random
// keys (with some deletions, the typed code kept to the keyboard's 40 keys)
// without ever picking, and reports the peak dirty memory over each tenth of
// the run: a cache that grows without bound shows as a rising row.
// --cache-budget BYTES gives each of the composer's caches that budget, to
// check that what they give up changes no list. --cpu-time times keystrokes
// by the thread's processor time instead of the wall clock, which other
// programs on a shared machine disturb much less. --slow MS prints every
// keystroke that took longer than MS milliseconds, with its typed code.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/base/BaseTable.h"
#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinMultipleManager.h"
#include "tools/common/ProcessMemory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sentence {
  std::string pinyin;
  std::string expected;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "tavrini-engine-bench: %s\n", message.c_str());
  return 2;
}

char NineKeyDigit(char letter) {
  static const char* const kKeys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  for (int key = 0; key < 8; ++key) {
    if (std::string(kKeys[key]).find(letter) != std::string::npos) return static_cast<char>('2' + key);
  }
  return '\0';
}

// Keystroke times in bins of a microsecond, with the few slower than the bins
// kept apart: a list of every time would grow with the keys typed and count
// in the memory this program measures (a megabyte over 100,000 keys).
class KeyTimes {
 public:
  KeyTimes() : m_bins(kBins, 0) {}
  void Add(double ms) {
    const double bin = ms * 1000.0;
    if (bin >= 0 && bin < static_cast<double>(kBins)) {
      ++m_bins[static_cast<size_t>(bin)];
    } else {
      m_slower.push_back(ms);
    }
    ++m_count;
    m_max = std::max(m_max, ms);
  }
  size_t Count() const { return m_count; }
  double Max() const { return m_max; }
  // The time below which `fraction` of the keystrokes fall, to the microsecond.
  double Percentile(double fraction) {
    if (m_count == 0) return 0;
    const size_t index = std::min(m_count - 1, static_cast<size_t>(fraction * static_cast<double>(m_count)));
    size_t seen = 0;
    for (size_t bin = 0; bin < kBins; ++bin) {
      seen += m_bins[bin];
      if (seen > index) return static_cast<double>(bin) / 1000.0;
    }
    std::sort(m_slower.begin(), m_slower.end());
    return m_slower[std::min(m_slower.size() - 1, index - seen)];
  }

 private:
  static constexpr size_t kBins = 20000;  // up to 20 ms
  std::vector<uint32_t> m_bins;
  std::vector<double> m_slower;
  size_t m_count = 0;
  double m_max = 0;
};

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// Milliseconds of processor time this thread has used.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Times one keystroke on the wall clock or by processor time.
class KeyTimer {
 public:
  explicit KeyTimer(bool cpu) : m_cpu(cpu), m_wall(Clock::now()), m_thread(cpu ? ThreadMilliseconds() : 0) {}
  double Elapsed() const {
    return m_cpu ? ThreadMilliseconds() - m_thread : Milliseconds(Clock::now() - m_wall);
  }

 private:
  bool m_cpu;
  Clock::time_point m_wall;
  double m_thread;
};

using tavrini::tools::DirtyKilobytes;

// The keyboard ignores digits past this many typed keys.
constexpr size_t kMaxTypedKeys = 40;

// One query as the keyboard's model makes it after a key.
std::vector<std::string> QueryAfterKey(bool nineKey, const std::string& typed) {
  std::vector<std::string> words;
  if (nineKey) {
    words = CLexiconWrapper::querySelect("", typed);
    CLexiconWrapper::getCandSplit();
    CLexiconWrapper::getFirst9GPyParse();
  } else {
    words = CLexiconWrapper::queryNormal(typed);
    CLexiconWrapper::getCandSplit();
  }
  return words;
}

void ReportSlow(double slowMs, const std::string& typed, double ms) {
  if (slowMs >= 0 && ms > slowMs) std::printf("SLOW\t%.3f\t%s\n", ms, typed.c_str());
}

void DumpList(std::FILE* dump, const std::string& typed, const std::vector<std::string>& words) {
  if (dump == nullptr) return;
  std::fprintf(dump, "%s", typed.c_str());
  for (const std::string& word : words) std::fprintf(dump, "\t%s", word.c_str());
  std::fprintf(dump, "\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::string method = "py26";
  std::string dict;
  std::string input;
  std::string dumpPath;
  long randomKeys = 0;
  long cacheBudget = -1;
  bool cpuTime = false;
  double slowMs = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--method" && i + 1 < argc) {
      method = argv[++i];
    } else if (arg == "--dict" && i + 1 < argc) {
      dict = argv[++i];
    } else if (arg == "--dump" && i + 1 < argc) {
      dumpPath = argv[++i];
    } else if (arg == "--random-keys" && i + 1 < argc) {
      randomKeys = std::strtol(argv[++i], nullptr, 10);
      if (randomKeys <= 0) return Fail("--random-keys needs a positive count");
    } else if (arg == "--cpu-time") {
      cpuTime = true;
    } else if (arg == "--slow" && i + 1 < argc) {
      slowMs = std::strtod(argv[++i], nullptr);
      if (!(slowMs >= 0)) return Fail("--slow needs a number of milliseconds");
    } else if (arg == "--cache-budget" && i + 1 < argc) {
      cacheBudget = std::strtol(argv[++i], nullptr, 10);
      if (cacheBudget < 0) return Fail("--cache-budget needs a byte count");
    } else if (arg == "--help" || arg == "-h") {
      std::printf(
          "usage: tavrini-engine-bench [--method py26|py9] [--dict DIR] [--dump FILE] [--cache-budget BYTES] "
          "[--cpu-time] [--slow MS] SENTENCES_FILE\n"
          "       tavrini-engine-bench [--method py26|py9] [--dict DIR] [--cpu-time] [--slow MS] "
          "--random-keys N\n");
      return 0;
    } else if (!arg.starts_with("--") && input.empty()) {
      input = arg;
    } else {
      return Fail("unexpected argument " + arg + " (see --help)");
    }
  }
  if (method != "py26" && method != "py9") return Fail("--method needs py26 or py9");
  if (input.empty() && randomKeys == 0) return Fail("no sentence file given");
  if (dict.empty()) {
    const char* env = std::getenv("TAVRINI_DICT_DIR");
    dict = env != nullptr && *env != '\0' ? env : TAVRINI_DEFAULT_DICT;
  }
  if (const std::string missing = MissingDictionaries(dict); !missing.empty()) return Fail(missing);

  std::vector<Sentence> sentences;
  std::ifstream file;
  if (randomKeys == 0) {
    file.open(input);
    if (!file) return Fail("cannot read " + input);
  }
  for (std::string line; file.is_open() && std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return Fail("line without a tab in " + input + ": " + line);
    Sentence sentence{line.substr(0, tab), line.substr(tab + 1)};
    std::erase_if(sentence.pinyin, [](char c) { return c == ' ' || c == '\''; });
    sentences.push_back(std::move(sentence));
  }

  // Learning is not exercised, but the user tables need a folder of their own.
  std::string userTemplate = (fs::temp_directory_path() / "tavrini-bench-XXXXXX").string();
  if (mkdtemp(userTemplate.data()) == nullptr) return Fail("cannot create a temporary folder");
  const fs::path user = userTemplate;
  fs::create_directories(user / "MB");

  tavrini::tools::SettleMappedFiles(dict);
  const bool nineKey = method == "py9";
  const auto initStart = Clock::now();
  CLexiconWrapper::initDBSystem(dict.back() == '/' ? dict : dict + "/", user.string() + "/");
  CLexiconWrapper::setCharacterSet(1);
  CLexiconWrapper::setMaxCandSize(180);
  const double initMs = Milliseconds(Clock::now() - initStart);
  if (DoubleTire* trie = SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()) {
    trie->SetDiagnosticStream(nullptr);
  }
  CLexiconWrapper::setInputMethod(nineKey ? 2 : 1);
  if (cacheBudget >= 0) {
    const auto bytes = static_cast<size_t>(cacheBudget);
    SolSingleton<CPinYinMultipleManager>::Singleton()->SetCacheBudgets(bytes, bytes);
  }

  std::FILE* dump = nullptr;
  if (!dumpPath.empty()) {
    dump = std::fopen(dumpPath.c_str(), "w");
    if (dump == nullptr) return Fail("cannot write " + dumpPath);
  }

  KeyTimes times;
  long peakDirty = DirtyKilobytes();
  size_t top1 = 0;
  if (randomKeys > 0) {
    // A fixed seed: two builds type the same keys.
    std::mt19937 random(18);
    const std::string keys = nineKey ? "23456789" : "abcdefghijklmnopqrstuvwxyz";
    std::string typed;
    std::vector<long> tenths;
    long tenthPeak = 0;
    for (long key = 0; key < randomKeys; ++key) {
      // About one key in six deletes, and a full code starts over.
      if (typed.size() >= kMaxTypedKeys) typed.clear();
      if (!typed.empty() && random() % 6 == 0) {
        typed.pop_back();
      } else {
        typed += keys[random() % keys.size()];
      }
      if (typed.empty()) continue;
      const KeyTimer timer(cpuTime);
      const std::vector<std::string> words = QueryAfterKey(nineKey, typed);
      const double ms = timer.Elapsed();
      times.Add(ms);
      ReportSlow(slowMs, typed, ms);
      DumpList(dump, typed, words);
      tenthPeak = std::max(tenthPeak, DirtyKilobytes());
      if ((key + 1) % std::max(1L, randomKeys / 10) == 0) {
        tenths.push_back(tenthPeak);
        tenthPeak = 0;
      }
    }
    std::printf("peak_dirty_kB by tenth:");
    for (long kB : tenths) {
      std::printf(" %ld", kB);
      peakDirty = std::max(peakDirty, kB);
    }
    std::printf("\n");
  }
  for (const Sentence& sentence : sentences) {
    std::string code;
    for (char letter : sentence.pinyin) {
      code += nineKey ? NineKeyDigit(letter) : letter;
    }
    std::vector<std::string> words;
    for (size_t keys = 1; keys <= code.size(); ++keys) {
      const std::string typed = code.substr(0, keys);
      const KeyTimer timer(cpuTime);
      words = QueryAfterKey(nineKey, typed);
      const double ms = timer.Elapsed();
      times.Add(ms);
      ReportSlow(slowMs, typed, ms);
      DumpList(dump, typed, words);
      peakDirty = std::max(peakDirty, DirtyKilobytes());
    }
    const std::string top = words.empty() ? std::string() : words.front();
    const bool ok = top == sentence.expected;
    top1 += ok ? 1 : 0;
    std::printf("%s\t%s\t%s\t%s\n", ok ? "OK" : "BAD", sentence.pinyin.c_str(), top.c_str(),
                sentence.expected.c_str());
  }
  CLexiconWrapper::release();
  fs::remove_all(user);
  if (dump != nullptr) std::fclose(dump);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "keystrokes %zu median_ms %.3f p95_ms %.3f max_ms %.3f top1 %zu/%zu init_ms %.1f peak_rss_kB %ld "
      "peak_dirty_kB %ld\n",
      times.Count(), times.Percentile(0.5), times.Percentile(0.95), times.Max(), top1, sentences.size(),
      initMs, usage.ru_maxrss, peakDirty);
  return 0;
}
