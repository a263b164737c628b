// `wubi`: builds "wb.idx" and "wb.dat" from a Wubi 86 code table
// (text<TAB>code[<TAB>weight[<TAB>stem]] lines, after an optional YAML header
// that ends with a "..." line).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Commands.h"
#include "tools/mkdict/Output.h"

namespace {

// Base frequencies are signed 32-bit and have the learnt count added to them,
// so the source weights (some above 4e9) are compressed above a knee, keeping
// their order.
constexpr double kWeightLimit = 2'000'000'000.0;
constexpr double kWeightKnee = 16'777'216.0;

int32_t ScaleWeight(double weight, double maxWeight) {
  if (maxWeight <= kWeightLimit || weight <= kWeightKnee) return static_cast<int32_t>(std::llround(weight));
  const double factor = (maxWeight - kWeightKnee) / (kWeightLimit - kWeightKnee);
  return static_cast<int32_t>(std::llround(kWeightKnee + (weight - kWeightKnee) / factor));
}

bool IsCode(const std::string& code) {
  if (code.empty()) return false;
  for (const char c : code) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

struct WubiSource {
  std::vector<CodeTableEntry> entries;
  size_t droppedOutsideBmp = 0;
};

bool ReadWubiSource(const std::string& path, WubiSource& source, std::string& error) {
  std::string content;
  if (!ReadTextFile(path, content, error)) return false;
  // Data starts after the YAML header's closing "..." line, when there is one.
  size_t start = 0;
  if (content.rfind("...\n", 0) == 0) {
    start = 4;
  } else if (const size_t end = content.find("\n...\n"); end != std::string::npos) {
    start = end + 5;
  }
  const size_t firstLine =
      1 + static_cast<size_t>(std::count(content.begin(), content.begin() + start, '\n'));

  std::map<std::pair<std::string, std::u16string>, size_t> seen;
  std::vector<double> weights;
  double maxWeight = 0;
  size_t lineNumber = firstLine;
  for (size_t at = start; at < content.size(); ++lineNumber) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;

    const std::vector<std::string> fields = SplitTabs(line);
    const std::string where = path + ":" + std::to_string(lineNumber);
    if (fields.size() < 2 || fields[0].empty() || !IsCode(fields[1])) {
      error = where + ": expected text<TAB>code of letters a-z[<TAB>weight]";
      return false;
    }
    double weight = 0;
    if (fields.size() >= 3 && !fields[2].empty()) {
      char* rest = nullptr;
      weight = std::strtod(fields[2].c_str(), &rest);
      if (*rest != '\0' || !(weight >= 0) || std::isinf(weight)) {
        error = where + ": bad weight '" + fields[2] + "'";
        return false;
      }
    }
    std::u16string word;
    if (!Utf8ToUcs2(fields[0], word)) {
      ++source.droppedOutsideBmp;  // a character beyond 16 bits, or not UTF-8
      continue;
    }
    auto [it, added] = seen.emplace(std::make_pair(fields[1], word), source.entries.size());
    if (added) {
      source.entries.push_back({fields[1], word, 0});
      weights.push_back(weight);
    } else {
      weights[it->second] = std::max(weights[it->second], weight);
    }
    maxWeight = std::max(maxWeight, weight);
  }
  if (source.entries.empty()) {
    error = path + ": no Wubi entries found";
    return false;
  }
  for (size_t i = 0; i < source.entries.size(); ++i)
    source.entries[i].baseFreq = ScaleWeight(weights[i], maxWeight);
  return true;
}

}  // namespace

int RunWubi(const Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "tavrini-mkdict: usage: wubi WUBI86_DICT_YAML OUT_DIR\n");
    return 2;
  }
  std::string error;
  WubiSource source;
  CodeTableFiles files;
  if (!ReadWubiSource(args[0], source, error) ||
      !BuildCodeTable(std::move(source.entries), false, files, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  if (!WriteOutput(args[1], "wb.dat", files.dat, error) ||
      !WriteOutput(args[1], "wb.idx", files.idx, error)) {
    std::fprintf(stderr, "tavrini-mkdict: %s\n", error.c_str());
    return 1;
  }
  std::printf("wubi: %zu entries in %zu code nodes (%zu rows outside the BMP dropped)\n", files.entries,
              files.nodes, source.droppedOutsideBmp);
  return 0;
}
