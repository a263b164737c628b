// Writes the seed corpus of the fuzz targets into the folder given as the
// only argument (tests/fuzz/corpus): the small dictionaries of the engine
// tests, built by our dictionary compiler, in the shape each target reads,
// and a few short texts and scripts. Run by hand when a layout changes.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/BaseTable.h"
#include "platform/foundation/PropertyList.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"

namespace fs = std::filesystem;
using tavrini::test::ReadFile;
using tavrini::test::WriteFile;

namespace {

// Makes the target's folder under the corpus on every call, so seeds can be written for any target
// in any order.
void Put(const fs::path& corpus, const std::string& target, const std::string& name,
         const std::string& bytes) {
  fs::create_directories(corpus / target);
  WriteFile(corpus / target / name, bytes);
}

// The separator goes only between parts, matching SplitInput. For example, {"a","b","c"} becomes
// "a@@next@@b@@next@@c", and a single part stays as it is.
std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += tavrini::fuzz::kPartSeparator;
    out += parts[i];
  }
  return out;
}

}  // namespace

// A wrong argument count prints the usage and returns 2; a failed build step returns 1.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_DIR\n");
    return 2;
  }
  const fs::path corpus = argv[1];
  // The built dictionaries and the archive live only in this temporary folder; the corpus gets
  // copies read back through ReadFile.
  tavrini::test::TempDir dir;
  const fs::path dict = dir.path() / "dict";
  facadetest::WriteSmallDictionaries(dict);
  const auto file = [&](const char* name) { return ReadFile(dict / name); };

  Put(corpus, "chartable", "small.dat", file("py.s.dat"));
  Put(corpus, "dict_single", "small.idx", file("py.s.idx"));
  Put(corpus, "dict_phrase", "small.idx", file("py.u.v1.idx"));
  // A cell file: 48 bytes the reader skips, the body's offset, then the tree.
  std::string cell(48, 'x');
  // The offset 52 is the 48 skipped bytes plus the four bytes of the offset itself, so the tree
  // starts right after it.
  PutU32(cell, 52);
  // The cell body is the phrase file with its first kDictHeaderSize bytes dropped.
  Put(corpus, "dict_cell", "small.gcel", cell + file("py.u.v1.idx").substr(kDictHeaderSize));
  Put(corpus, "dict_association", "small.dat", file("lx.dat"));
  // Index, data and a short text of extra codes are joined into one input, the same way the target
  // cuts them apart.
  Put(corpus, "dict_wubi", "small.bin", Joined({file("wb.idx"), file("wb.dat"), "wqv\nk"}));

  std::vector<CodeTableEntry> english;
  // Each English word's text is its own letters widened one by one to UTF-16, all with the same
  // weight 100.
  for (const char* word : {"hello", "help", "he", "world", "word", "a", "zoo"}) {
    english.push_back({word, std::u16string(word, word + std::char_traits<char>::length(word)), 100});
  }
  CodeTableFiles englishFiles;
  std::string error;
  if (!BuildCodeTable(english, true, englishFiles, error)) {
    std::fprintf(stderr, "fuzz_make_seeds: %s\n", error.c_str());
    return 1;
  }
  Put(corpus, "dict_english", "small.bin", Joined({englishFiles.idx, englishFiles.dat, "wor\n9673"}));
  // Written into the dictionary folder before the archive is packed below, so the English list is
  // included in it.
  WriteFile(dict / "yy.idx", englishFiles.idx);
  WriteFile(dict / "yy.dat", englishFiles.dat);

  // The archive the keyboard installs, packed by the compiler from these files.
  for (const MkdictCommand& command : MkdictCommands()) {
    // Only the command named "assets" is run; any nonzero result stops the program with 1.
    if (std::string(command.name) == "assets" &&
        command.run({dict.string(), (dir.path() / "assets.zip").string()}) != 0) {
      return 1;
    }
  }
  Put(corpus, "archive", "assets.zip", ReadFile(dir.path() / "assets.zip"));

  using tavrini::platform::PlistValue;
  // The same defaults are written once as XML and once as binary, so the target starts from both
  // encodings.
  const PlistValue defaults(PlistValue::Dictionary{
      {"KeyboardStyle", 1}, {"InputMode", 2}, {"CharacterSet", 1}, {"KeySoundState", true}});
  Put(corpus, "user_defaults", "defaults.xml",
      *tavrini::platform::EncodePropertyList(defaults, tavrini::platform::PlistFormat::Xml));
  Put(corpus, "user_defaults", "defaults.bin",
      *tavrini::platform::EncodePropertyList(defaults, tavrini::platform::PlistFormat::Binary));

  // Alongside plain string arrays, one category holds a number inside its array and another holds
  // a string instead of an array, so the seeds reach those shapes.
  const PlistValue emojis(PlistValue::Dictionary{{"常用", PlistValue::Array{"，", "。", "？"}},
                                                 {"表情", PlistValue::Array{"^_^", "-_-"}},
                                                 {"邮件", PlistValue::Array{"@qq.com", "@163.com"}},
                                                 {"希腊", PlistValue::Array{"α", 7, "β"}},
                                                 {"俄语", "not a list"}});
  Put(corpus, "emojis_list", "small.xml",
      *tavrini::platform::EncodePropertyList(emojis, tavrini::platform::PlistFormat::Xml));
  Put(corpus, "emojis_list", "small.bin",
      *tavrini::platform::EncodePropertyList(emojis, tavrini::platform::PlistFormat::Binary));

  // Each segmenter seed is one leading byte followed by the typed keys; the two seeds of a target
  // differ in that byte.
  Put(corpus, "segment_digits", "plain", std::string(1, '\0') + "64426");
  Put(corpus, "segment_digits", "fuzzy", std::string(1, '\x3f') + "94648424");
  Put(corpus, "segment_letters", "plain", std::string(1, '\0') + "nihaozhongguo");
  Put(corpus, "segment_letters", "apostrophes", std::string(1, '\x3f') + "xi'an''zhuangl");

  // Bridge scripts use the line forms that bridge.cpp reads: plain codes, !N picks, >association,
  // and #, %, * and @ settings.
  Put(corpus, "bridge", "pinyin", "nihao\n!0\nzhongguoren\n!1\n!0\n>中国\n%2\nxingren\n");
  Put(corpus, "bridge", "ninekey", "#2\n64426\n?ni|426\n!0\n94648\n*5\n@张三,李四\n");
  Put(corpus, "bridge", "wubi", "#3\nwq\nwqvb\n!0\n#5\nhel\n");
  Put(corpus, "engine_console", "pinyin", "type nihao\npick 0\ntype zhongguo\nback\npick 1\nreset\nhelp\n");
  Put(corpus, "engine_console", "ninekey",
      "method py9\ntype 64426\nrow ni\npick 0\ntraditional on\ntype 9464\nback\nback\n");
  // The unknown command "bogus" is kept so the parser's rejecting path is seeded too.
  Put(corpus, "engine_console", "wubi", "method wb26\ntype wqvb\npick 0\ncontacts 张三, 李四\nbogus\n");
  // Several keyboard commands can share one line, separated by ";".
  Put(corpus, "keyboard_simulator", "typing", "key 6; key 4; cand 0\nkey 4; key 4; row 0\nstate\n");
  Put(corpus, "keyboard_simulator", "panels",
      "rotate landscape\nkey #3\nsegment 1\ncell 0\nwait 0.5\nhide\nshow\nrestart\nstate\n");
  Put(corpus, "keyboard_simulator", "holding",
      "key 6; hold #0 1.5\npress #1\nwait 2\nrelease\ncontacts 张三,李四\n");
  return 0;
}
