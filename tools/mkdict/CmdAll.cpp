// `all`: builds every dictionary from the installed Debian data packages, then
// the archive.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "tools/mkdict/Commands.h"

// Each command's entry point takes its own arguments and returns an exit status: 0 on success, 2
// for wrong arguments, 1 for a failure. RunAll calls these in the order of its steps.
int RunWubi(const Args& args);
int RunEnglish(const Args& args);
int RunAssociation(const Args& args);
int RunPinyin(const Args& args);
int RunAssets(const Args& args);

namespace {

// kRimeData ends in "/", so a file name can be appended to it directly.
constexpr char kRimeData[] = "/usr/share/rime-data/";
constexpr char kPhraseTable[] = "/usr/share/rime-data/build/luna_pinyin.table.txt";
constexpr char kUnihanReadings[] = "/usr/share/unicode/Unihan_Readings.txt.bz2";

}  // namespace

// Needs exactly OUT_DIR and OUT_ZIP. It creates both folders first, then runs each step in turn,
// and prints how long each one took.
int RunAll(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "tavrini-mkdict: all needs OUT_DIR OUT_ZIP\n");
    return 2;
  }
  const std::string& folder = args[0];
  const std::string& archive = args[1];
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "tavrini-mkdict: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  // A bare archive name such as "dict.zip" has an empty parent, which would make
  // create_directories fail, so that call is skipped. ec then still holds the success of the first
  // call.
  const std::filesystem::path archiveFolder = std::filesystem::path(archive).parent_path();
  if (!archiveFolder.empty()) std::filesystem::create_directories(archiveFolder, ec);
  if (ec) {
    std::fprintf(stderr, "tavrini-mkdict: cannot create %s: %s\n", archiveFolder.c_str(),
                 ec.message().c_str());
    return 1;
  }

  struct Step {
    const char* name;
    int (*run)(const Args&);
    Args args;
  };
  // The order matters: assets comes last because it packs the files that the earlier steps wrote
  // into folder. assoc and pinyin read the same phrase table.
  const Step steps[] = {
      {"wubi", RunWubi, {std::string(kRimeData) + "wubi86.dict.yaml", folder}},
      {"english", RunEnglish, {"/usr/share/dict/american-english", "/usr/share/dict/scowl", folder}},
      {"assoc", RunAssociation, {kPhraseTable, folder}},
      {"pinyin",
       RunPinyin,
       {kPhraseTable, std::string(kRimeData) + "pinyin_simp.dict.yaml", folder, kUnihanReadings}},
      {"assets", RunAssets, {folder, archive}},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Step& step : steps) {
    const auto begin = std::chrono::steady_clock::now();
    const int status = step.run(step.args);
    // The failing step's own status (2 or 1) is passed on, and no later step runs. Files written
    // by earlier steps stay in folder.
    if (status != 0) {
      std::fprintf(stderr, "tavrini-mkdict: all stopped: %s failed\n", step.name);
      return status;
    }
    std::printf("  (%s took %.1f s)\n", step.name,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
  }
  std::printf("all: done in %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return 0;
}
