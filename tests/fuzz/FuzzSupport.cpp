/*
 * Gives every fuzz target in the process one shared scratch folder, created on first use, that it
 * can write named files into and empty between inputs. SplitInput cuts a raw fuzz input into a
 * fixed number of parts at kPartSeparator, and Lines cuts a part into lines. CopySeedDictionaries
 * fills a folder with the seed dictionaries under the file names the readers load. It splits each
 * code-table seed with the same SplitInput, so a seed file has the same layout as a fuzz input.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <memory>
#include <system_error>

#include "tests/support/TestSupport.h"

namespace tavrini::fuzz {

namespace {

// Static, so it is removed when the process exits normally; a crash leaves it
// in the temporary folder, beside the input that caused it.
std::unique_ptr<test::TempDir>& Scratch() {
  // Created on the first call, so the folder exists before any path is taken from it.
  static std::unique_ptr<test::TempDir> dir = std::make_unique<test::TempDir>();
  return dir;
}

}  // namespace

const std::filesystem::path& ScratchDir() {
  return Scratch()->path();
}

// The folder with a trailing '/', the form passed as a C string to the readers' Init.
std::string ScratchFolder() {
  return ScratchDir().string() + "/";
}

std::filesystem::path WriteScratch(const std::string& name, std::string_view bytes) {
  const std::filesystem::path path = ScratchDir() / name;
  test::WriteFile(path, std::string(bytes));
  return path;
}

// Empties the folder but keeps it; errors are ignored so that clearing between inputs never stops
// a run.
void ClearScratch() {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ignored)) {
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

// At most count-1 cuts are made, and the last part keeps any further separators. resize pads with
// empty parts, so parts[count-1] can always be indexed: with count 3, "A<sep>B" gives {"A", "B",
// ""}.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> parts;
  size_t start = 0;
  while (parts.size() + 1 < count) {
    const size_t end = input.find(kPartSeparator, start);
    if (end == std::string_view::npos) break;
    parts.emplace_back(input.substr(start, end - start));
    start = end + kPartSeparator.size();
  }
  parts.emplace_back(input.substr(std::min(start, input.size())));
  parts.resize(count);
  return parts;
}

void CopySeedDictionaries(const std::filesystem::path& folder) {
  const std::filesystem::path seeds = TAVRINI_FUZZ_SEEDS;
  const std::pair<const char*, const char*> files[] = {{"chartable/small.dat", "py.s.dat"},
                                                       {"dict_single/small.idx", "py.s.idx"},
                                                       {"dict_phrase/small.idx", "py.u.v1.idx"},
                                                       {"dict_association/small.dat", "lx.dat"}};
  for (const auto& [seed, name] : files) {
    std::filesystem::copy_file(seeds / seed, folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // The code tables are seeded as one input each: index and data cut at the separator.
  for (const auto& [seed, stem] :
       {std::pair{"dict_wubi/small.bin", "wb"}, std::pair{"dict_english/small.bin", "yy"}}) {
    const std::string bytes = test::ReadFile(seeds / seed);
    const std::vector<std::string> parts =
        SplitInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 2);
    test::WriteFile(folder / (std::string(stem) + ".idx"), parts[0]);
    test::WriteFile(folder / (std::string(stem) + ".dat"), parts[1]);
  }
}

// Splits at '\n' and strips one trailing '\r'. Empty text gives no lines, a final newline adds no
// empty line, and "a\n\nb" gives "a", "", "b".
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace tavrini::fuzz
