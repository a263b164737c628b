// tavrini-engine-bench: types sentences key by key through the engine bridge,
// querying after every key as the keyboard's model does, and reports the
// time of each keystroke's query, how often the expected text comes first,
// the start-up time and the peak memory.
//
// Input lines: pinyin<TAB>expected text (spaces and apostrophes in the pinyin
// are ignored; "#" starts a comment line).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"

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

double Percentile(std::vector<double> sorted, double fraction) {
  if (sorted.empty()) return 0;
  const size_t index =
      std::min(sorted.size() - 1, static_cast<size_t>(fraction * static_cast<double>(sorted.size())));
  return sorted[index];
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string method = "py26";
  std::string dict;
  std::string input;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--method" && i + 1 < argc) {
      method = argv[++i];
    } else if (arg == "--dict" && i + 1 < argc) {
      dict = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::printf("usage: tavrini-engine-bench [--method py26|py9] [--dict DIR] SENTENCES_FILE\n");
      return 0;
    } else if (!arg.starts_with("--") && input.empty()) {
      input = arg;
    } else {
      return Fail("unexpected argument " + arg + " (see --help)");
    }
  }
  if (method != "py26" && method != "py9") return Fail("--method needs py26 or py9");
  if (input.empty()) return Fail("no sentence file given");
  if (dict.empty()) {
    const char* env = std::getenv("TAVRINI_DICT_DIR");
    dict = env != nullptr && *env != '\0' ? env : TAVRINI_DEFAULT_DICT;
  }
  if (!fs::exists(fs::path(dict) / "py.s.dat")) return Fail("no dictionaries in " + dict);

  std::vector<Sentence> sentences;
  std::ifstream file(input);
  if (!file) return Fail("cannot read " + input);
  for (std::string line; std::getline(file, line);) {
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

  std::vector<double> times;
  size_t top1 = 0;
  for (const Sentence& sentence : sentences) {
    std::string code;
    for (char letter : sentence.pinyin) {
      code += nineKey ? NineKeyDigit(letter) : letter;
    }
    std::vector<std::string> words;
    for (size_t keys = 1; keys <= code.size(); ++keys) {
      const std::string typed = code.substr(0, keys);
      const auto start = Clock::now();
      if (nineKey) {
        words = CLexiconWrapper::querySelect("", typed);
        CLexiconWrapper::getCandSplit();
        CLexiconWrapper::getFirst9GPyParse();
      } else {
        words = CLexiconWrapper::queryNormal(typed);
        CLexiconWrapper::getCandSplit();
      }
      times.push_back(Milliseconds(Clock::now() - start));
    }
    const std::string top = words.empty() ? std::string() : words.front();
    const bool ok = top == sentence.expected;
    top1 += ok ? 1 : 0;
    std::printf("%s\t%s\t%s\t%s\n", ok ? "OK" : "BAD", sentence.pinyin.c_str(), top.c_str(),
                sentence.expected.c_str());
  }
  CLexiconWrapper::release();
  fs::remove_all(user);

  std::sort(times.begin(), times.end());
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "keystrokes %zu median_ms %.3f p95_ms %.3f max_ms %.3f top1 %zu/%zu init_ms %.1f peak_rss_kB %ld\n",
      times.size(), Percentile(times, 0.5), Percentile(times, 0.95), times.empty() ? 0.0 : times.back(), top1,
      sentences.size(), initMs, usage.ru_maxrss);
  return 0;
}
