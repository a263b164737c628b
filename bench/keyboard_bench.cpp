// tavrini-keyboard-bench: the keyboard in the simulated host on the full
// dictionaries. Reports the time of keyboard start (first view load with the
// engine already warm), the time of each key tap from the touch to the strip
// filled and drawn, on the nine-key pad and on the letter keyboard, over the
// sentences of bench/sentences.txt, and the peak memory of the process (dirty,
// sampled after each sentence, and resident).
//
// Usage: see kUsage. Without them (no archive in the bundle, or none
// installed from it) the bench refuses to run, with one line and exit status 2.
#include <cairo.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/FullDictFolder.h"
#include "keyboard/controller/KeyboardViewController.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/Host.h"
#include "platform/ui/Render.h"
#include "tools/common/CommandLine.h"
#include "tools/common/ProcessMemory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tavrini::keyboard::KeyboardViewController;

constexpr const char* kUsage =
    "usage: tavrini-keyboard-bench [SENTENCES]\n"
    "Times the keyboard's start and each key tap on the full dictionaries, over the sentences of\n"
    "SENTENCES (by default the tree's bench/sentences.txt), and reports the peak memory. The\n"
    "dictionaries come from the build's bundle unless $TAVRINI_BUNDLE names another; the\n"
    "Documents folder is a fresh temporary one.\n";

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1,
                         static_cast<size_t>(fraction * static_cast<double>(values.size())))];
}

char NineKeyDigit(char letter) {
  static const char* const kKeys[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  for (int key = 0; key < 8; ++key) {
    if (std::string(kKeys[key]).find(letter) != std::string::npos) return static_cast<char>('2' + key);
  }
  return '\0';
}

// Where to touch each key of a layout, by the text it is typed with.
std::map<std::string, tavrini::ui::Point> KeyPoints(tavrini::keyboard::KeyboardBase& layout) {
  std::map<std::string, tavrini::ui::Point> points;
  for (const auto& key : layout.buttons()) {
    const tavrini::ui::Point center = key->convertPointToView(key->bounds().center(), nullptr);
    points.emplace(key->Digtal, center);
    if (!key->Letters.empty()) points.emplace(key->Letters, center);
  }
  return points;
}

struct Pad {
  const char* name;
  std::vector<double> taps;
};

}  // namespace

int main(int argc, char** argv) {
  fs::path sentencesFile = TAVRINI_BENCH_SENTENCES;
  for (int i = 1; i < argc; ++i) {
    if (const auto answer = tavrini::tools::AnswerCommonOption("tavrini-keyboard-bench", argv[i], kUsage)) {
      return *answer;
    }
    if (i > 1) {
      std::fprintf(stderr, "tavrini-keyboard-bench: unexpected argument %s (see --help)\n", argv[i]);
      return 2;
    }
    sentencesFile = argv[i];
  }
  std::ifstream in(sentencesFile);
  if (!in) {
    std::fprintf(stderr, "tavrini-keyboard-bench: cannot read %s\n", sentencesFile.c_str());
    return 2;
  }
  std::vector<std::string> sentences;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::string letters;
    for (char c : line.substr(0, line.find('\t'))) {
      if (c >= 'a' && c <= 'z') letters += c;
    }
    if (!letters.empty()) sentences.push_back(letters);
  }

  if (!std::getenv("TAVRINI_BUNDLE")) setenv("TAVRINI_BUNDLE", TAVRINI_BENCH_BUNDLE, 1);
  const fs::path archive = fs::path(std::getenv("TAVRINI_BUNDLE")) / "assets.zip";
  tavrini::bench::RefuseWhenMissing(argv[0], tavrini::bench::MissingArchive(archive));
  const fs::path home = fs::temp_directory_path() / ("tavrini-keyboard-bench-" + std::to_string(getpid()));
  fs::create_directories(home);
  setenv("TAVRINI_HOME", home.c_str(), 1);
  // The home and the user defaults kept beside it.
  auto removeHome = [&home] {
    std::error_code ignored;
    fs::remove(tavrini::platform::UserDefaultsFile(), ignored);
    fs::remove_all(home, ignored);
  };

  // The engine starts (and the archive is extracted) before the clock runs.
  tavrini::keyboard::IMEModel::sharedInstance();
  tavrini::keyboard::IMEModel::silenceEngineDiagnostics();
  if (const std::string missing = MissingDictionaries(home / "assets" / "dict"); !missing.empty()) {
    removeHome();
    tavrini::bench::RefuseWhenMissing(argv[0], missing + " after installing " + archive.string());
  }
  // The dictionaries were just extracted into the home folder.
  tavrini::tools::SettleMappedFiles(home);

  tavrini::host::Host host([] { return std::make_unique<KeyboardViewController>(); });
  const auto startBegin = Clock::now();
  host.start();
  const double startMs = Milliseconds(Clock::now() - startBegin);
  // What the keyboard does on its run loop in the tenth of a second after it
  // shows, before a finger reaches it.
  const auto idleBegin = Clock::now();
  tavrini::platform::RunLoop::main().advance(0.1);
  const double idleMs = Milliseconds(Clock::now() - idleBegin);
  auto& keyboard = *static_cast<KeyboardViewController*>(host.controller());

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 70);
  cairo_surface_set_device_scale(surface, 2, 2);
  cairo_t* cr = cairo_create(surface);
  auto tap = [&](tavrini::ui::Point point, std::vector<double>& times) {
    const auto begin = Clock::now();
    host.tap(point);
    tavrini::ui::renderView(*keyboard.wordPicker, cr);
    times.push_back(Milliseconds(Clock::now() - begin));
    tavrini::platform::RunLoop::main().runUntilIdle();
    tavrini::platform::GlobalQueue::lowPriority().runAll();
  };

  long peakDirty = tavrini::tools::DirtyKilobytes();
  Pad nineKey{"nine-key", {}};
  auto points = KeyPoints(*keyboard.t9Layout());
  for (const std::string& sentence : sentences) {
    for (char letter : sentence) tap(points[std::string(1, NineKeyDigit(letter))], nineKey.taps);
    tap(points["0"], nineKey.taps);  // commits the first candidate
    peakDirty = std::max(peakDirty, tavrini::tools::DirtyKilobytes());
  }

  Pad letters{"letters", {}};
  keyboard.OrvAlertViewOtherButtonClicked();  // the letter keyboard in pinyin
  host.layout();
  points = KeyPoints(*keyboard.key26Layout());
  const tavrini::ui::Point space = keyboard.key26Layout()->buttons()[31]->convertPointToView(
      keyboard.key26Layout()->buttons()[31]->bounds().center(), nullptr);
  for (const std::string& sentence : sentences) {
    for (char letter : sentence) tap(points[std::string(1, letter)], letters.taps);
    tap(space, letters.taps);
    peakDirty = std::max(peakDirty, tavrini::tools::DirtyKilobytes());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "keyboard start: %.2f ms (target 50 ms), then %.2f ms of work on the run loop before a first tap\n",
      startMs, idleMs);
  if (!nineKey.taps.empty()) std::printf("first tap: %.2f ms (target 16 ms)\n", nineKey.taps.front());
  for (const Pad* pad : {&nineKey, &letters}) {
    std::printf("%s taps: %zu, p50 %.3f ms, p95 %.3f ms (target 2 ms), max %.3f ms\n", pad->name,
                pad->taps.size(), Percentile(pad->taps, 0.5), Percentile(pad->taps, 0.95),
                Percentile(pad->taps, 1.0));
  }
  std::printf("peak dirty memory: %.1f MB (target 48 MB), peak resident %.1f MB\n",
              static_cast<double>(peakDirty) / 1024.0, static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::printf("host text: %zu bytes\n", host.text().size());
  host.stop();
  // The engine goes before the folder its files are in.
  tavrini::keyboard::IMEModel::releaseSharedInstance();
  removeHome();
  return 0;
}
