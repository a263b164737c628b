// Shared pieces of the fuzz targets: the scratch folder where a target writes
// the files it hands to a reader, and the cutting of one fuzz input into the
// several files or texts that a target needs.
//
// Every target defines LLVMFuzzerTestOneInput. It is linked either with
// libFuzzer (clang) or with ReplayMain.cpp, which runs it over the seeds and
// the kept crash inputs, so each target must give the same answer for the same
// input whichever way it runs: no state that one input leaves for the next may
// change what the next one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrini::fuzz {

// Marks the end of one part of a multi-part input. Short and printable, so the
// fuzzer finds it among the comparisons it watches and seeds stay readable.
inline constexpr std::string_view kPartSeparator = "@@next@@";

// A folder of this process, made on first use and removed at exit.
const std::filesystem::path& ScratchDir();
// The same folder as a string ending in "/", as the engine's readers take it.
std::string ScratchFolder();
// Writes `bytes` to `name` in the scratch folder and returns its path.
std::filesystem::path WriteScratch(const std::string& name, std::string_view bytes);
// Removes everything in the scratch folder.
void ClearScratch();

// Cuts the input at kPartSeparator into exactly `count` parts; the last part
// keeps the rest of the input, and missing parts are empty.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t count);

// Writes the small dictionaries of the seed corpus into the existing
// `folder` under the names the engine reads, for the targets that run the
// whole engine.
void CopySeedDictionaries(const std::filesystem::path& folder);

// Lines of a text, without their line ends ("\n" or "\r\n").
std::vector<std::string> Lines(std::string_view text);

}  // namespace tavrini::fuzz
