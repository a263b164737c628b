// Reading of the phrase list: traditional-script rows converted to simplified
// with OpenCC's t2s, merged, and limited to what the engine's 16-bit text can hold.
#include "tools/mkdict/PhraseSource.h"

#include <opencc.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Output.h"

namespace {

size_t CountCharacters(const std::string& utf8) {
  size_t count = 0;
  // Counts the bytes that are not continuation bytes (10xxxxxx), which gives the number of code
  // points in valid UTF-8.
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xc0) != 0x80 ? 1 : 0;
  return count;
}

// The engine spells the ü-e syllables after l and n as "lue" and "nue".
std::string NormalisePinyin(const std::string& pinyin) {
  std::string out;
  size_t start = 0;
  // Works syllable by syllable, so only a whole "lve" or "nve" is respelled: "lv lve" becomes "lv
  // lue".
  for (;;) {
    const size_t space = pinyin.find(' ', start);
    std::string syllable =
        pinyin.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (syllable == "lve") syllable = "lue";
    if (syllable == "nve") syllable = "nue";
    if (!out.empty()) out.push_back(' ');
    out += syllable;
    if (space == std::string::npos) return out;
    start = space + 1;
  }
}

struct OpenccCloser {
  // Used as the deleter of a unique_ptr<void>, so the handle is closed on every return path.
  void operator()(void* handle) const { opencc_close(static_cast<opencc_t>(handle)); }
};

}  // namespace

bool ConvertToSimplified(std::vector<std::string>& words, std::string& error) {
  opencc_t raw = opencc_open("t2s.json");
  // opencc_open signals failure with (opencc_t)-1, not nullptr.
  if (raw == reinterpret_cast<opencc_t>(-1)) {
    error = std::string("cannot open OpenCC t2s.json: ") + opencc_error();
    return false;
  }
  std::unique_ptr<void, OpenccCloser> handle(raw);
  std::string joined;
  // One line per word lets a single call convert everything; results are matched back by position.
  // The words come from split lines, so none contains a newline.
  for (const std::string& word : words) {
    joined += word;
    joined.push_back('\n');
  }
  char* converted = opencc_convert_utf8(raw, joined.data(), joined.size());
  if (converted == nullptr) {
    error = std::string("OpenCC t2s conversion failed: ") + opencc_error();
    return false;
  }
  // Copied before the buffer is released.
  const std::string result(converted);
  opencc_convert_utf8_free(converted);
  size_t at = 0;
  for (std::string& word : words) {
    const size_t end = result.find('\n', at);
    if (end == std::string::npos) {
      error = "OpenCC t2s conversion changed the number of lines";
      return false;
    }
    std::string simplified = result.substr(at, end - at);
    // A word whose character count changed becomes "", which ReadPhraseTable then skips.
    word = CountCharacters(simplified) == CountCharacters(word) ? std::move(simplified) : std::string();
    at = end + 1;
  }
  return true;
}

bool ReadPhraseTable(const std::string& path, std::vector<PhraseEntry>& out, std::string& error) {
  std::string content;
  if (!ReadTextFile(path, content, error)) return false;

  std::vector<std::string> words;
  std::vector<std::string> pinyins;
  std::vector<double> weights;
  // Lines are numbered from 1, so each error names the file line.
  const bool read = ForEachTextLine(content, 0, 1, [&](const std::string& line, size_t number) {
    const std::vector<std::string> fields = SplitTabs(line);
    const std::string where = path + ":" + std::to_string(number);
    if (fields.size() != 3 || fields[0].empty() || fields[1].empty()) {
      error = where + ": expected word<TAB>pinyin<TAB>weight";
      return false;
    }
    double weight = 0;
    if (!ParseWeight(fields[2], weight)) {
      error = where + ": bad weight '" + fields[2] + "'";
      return false;
    }
    std::u16string units;
    // Phrases only, and only those the engine's 16-bit characters can hold.
    if (CountCharacters(fields[0]) < 2 || !Utf8ToUcs2(fields[0], units)) return true;
    words.push_back(fields[0]);
    pinyins.push_back(NormalisePinyin(fields[1]));
    weights.push_back(weight);
    return true;
  });
  if (!read) return false;
  if (!ConvertToSimplified(words, error)) return false;

  // The key is (word, pinyin), so one word with two readings stays two entries. The value is the
  // entry's index in `out` and in `sums`.
  std::map<std::pair<std::string, std::string>, size_t> merged;
  std::vector<double> sums;
  out.clear();
  for (size_t i = 0; i < words.size(); ++i) {
    if (words[i].empty()) continue;  // no simplified form of the same length: its syllables would not align
    auto [it, added] = merged.emplace(std::make_pair(words[i], pinyins[i]), out.size());
    if (added) {
      out.push_back({words[i], pinyins[i], 0});
      // Weights are summed as doubles and rounded only after merging: 1.4 + 1.4 gives 3, not 2.
      sums.push_back(weights[i]);
    } else {
      sums[it->second] += weights[i];
    }
  }
  for (size_t i = 0; i < out.size(); ++i) out[i].weight = std::llround(sums[i]);
  // Failing only here means a table whose every row was filtered out is an error too.
  if (out.empty()) {
    error = path + ": no phrases of two or more characters";
    return false;
  }
  return true;
}
