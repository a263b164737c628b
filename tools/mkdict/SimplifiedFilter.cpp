/*
 * Sorts the characters of the simplified dictionaries into common, traditional and GB2312-encoded
 * sets, and uses those sets to prune phrase lists, character readings and code tables.
 * LoadReadings fills a map from each character to the toneless syllables that Unihan_Readings
 * gives it, and ReadingKnown consults that map. Classify, or ClassifyWords, which first converts a
 * code table's phrases, must run before IsCommon, IsTraditional, InGb2312 and the Drop functions,
 * because those only look up the sets it fills. The GB2312 test goes through the C library's
 * iconv, and the simplified judgement compares each character with its output from
 * ConvertToSimplified.
 */
#include "tools/mkdict/SimplifiedFilter.h"

#include <bzlib.h>
#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>

#include "tools/mkdict/CodeTableWriter.h"
#include "tools/mkdict/Output.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Decompresses the whole file into `content`. The loop runs while the status stays BZ_OK. Success
// is reported only when the last status is BZ_STREAM_END, so a truncated or corrupt stream is an
// error, and so is a failed open, because the loop never runs then.
bool ReadBzip2File(const std::string& path, std::string& content, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    error = "cannot read " + path;
    return false;
  }
  int status = BZ_OK;
  BZFILE* bz = BZ2_bzReadOpen(&status, file.get(), 0, 0, nullptr, 0);
  content.clear();
  char buffer[1 << 16];
  while (status == BZ_OK) {
    const int got = BZ2_bzRead(&status, bz, buffer, sizeof buffer);
    // The chunk that reaches BZ_STREAM_END still carries data, so that status is accepted here as
    // well.
    if (got > 0 && (status == BZ_OK || status == BZ_STREAM_END)) content.append(buffer, got);
  }
  int closeStatus = BZ_OK;
  // The handle is closed before the status check, so it is released on both the success and the
  // error path.
  BZ2_bzReadClose(&closeStatus, bz);
  if (status != BZ_STREAM_END) {
    error = "cannot read " + path + ": not a whole bzip2 stream";
    return false;
  }
  return true;
}

struct IconvCloser {
  void operator()(void* handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// Characters the GB2312 encoder of the C library accepts.
class Gb2312 {
 public:
  // When iconv_open fails it returns (iconv_t)-1. The handle then stays null and ok() is false,
  // and Classify checks ok() before it ever calls Encodes.
  Gb2312() {
    const iconv_t raw = iconv_open("GB2312", "UTF-8");
    if (raw != reinterpret_cast<iconv_t>(-1)) handle_.reset(raw);
  }
  bool ok() const { return handle_ != nullptr; }
  bool Encodes(const std::string& character) {
    const auto raw = static_cast<iconv_t>(handle_.get());
    // Resets the shift state, so a character that failed before cannot affect the next conversion.
    iconv(raw, nullptr, nullptr, nullptr, nullptr);
    std::string in = character;
    char out[16];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    // A character counts as encoded only when iconv reports no error and consumed every input
    // byte. One GB2312 character needs two output bytes, far below the 16 available.
    return iconv(raw, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
  }

 private:
  std::unique_ptr<void, IconvCloser> handle_;
};

// The first code point of `text` from `at`, advancing `at`; 0 on bad UTF-8.
char32_t NextCodePoint(const std::string& text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The lead byte gives the length: below 0x80 is one byte, 110xxxxx two, 1110xxxx three, anything
  // else four. Continuation bytes are not checked. Only truncation yields 0, and it moves `at` to
  // the end so that callers' loops stop.
  const size_t length = lead < 0x80 ? 1 : (lead & 0xe0) == 0xc0 ? 2 : (lead & 0xf0) == 0xe0 ? 3 : 4;
  if (at + length > text.size()) {
    at = text.size();
    return 0;
  }
  char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
  // Example: "à" is C3 A0, so the value is (0x03 << 6) | 0x20 = 0xE0.
  for (size_t i = 1; i < length; ++i)
    value = (value << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3f);
  at += length;
  return value;
}

// The readings a field of Unihan_Readings gives, with tone marks: kMandarin
// "hàng xíng", kHanyuPinlu "xíng(6213) háng(318)", kXHC1983 and kTGHZ2013
// "0436.010:háng 1283.050:xíng" (a location may give several, comma-separated).
std::vector<std::string> FieldReadings(const std::string& field, const std::string& value) {
  std::vector<std::string> readings;
  std::istringstream entries(value);
  for (std::string entry; entries >> entry;) {
    // kHanyuPinlu entries lose their "(count)" suffix. For every field other than kMandarin the
    // text after the last colon is kept, and an entry without a colon is skipped. Example:
    // "0436.010:háng" becomes "háng".
    if (field == "kHanyuPinlu") {
      entry = entry.substr(0, entry.find('('));
    } else if (field != "kMandarin") {
      const size_t colon = entry.rfind(':');
      if (colon == std::string::npos) continue;
      entry = entry.substr(colon + 1);
    }
    std::istringstream parts(entry);
    // A location can give several readings separated by commas, and each one becomes a separate
    // reading.
    for (std::string part; std::getline(parts, part, ',');) readings.push_back(part);
  }
  return readings;
}

}  // namespace

// Example: "lüè" is read as l, then ü maps to v and è maps to e, giving "lve". Combining marks are
// dropped, so decomposed text gives the same result as precomposed text.
std::string TonelessSyllable(const std::string& marked) {
  std::string out;
  for (size_t at = 0; at < marked.size();) {
    const char32_t c = NextCodePoint(marked, at);
    if (c >= 'a' && c <= 'z') {
      out.push_back(static_cast<char>(c));
    } else if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (c >= 0x300 && c <= 0x36f) {
      continue;  // a combining tone mark
    } else {
      // Unihan writes its readings in lower case.
      static const std::pair<const char*, char> kMarked[] = {
          {"āáǎà", 'a'}, {"ēéěèêếề", 'e'}, {"īíǐì", 'i'}, {"ōóǒò", 'o'},
          {"ūúǔù", 'u'}, {"üǖǘǚǜ", 'v'},   {"ńňǹ", 'n'},  {"ḿ", 'm'},
      };
      char plain = 0;
      for (const auto& [letters, letter] : kMarked) {
        const std::string set(letters);
        // The sets are scanned one code point at a time, because every marked letter takes several
        // UTF-8 bytes.
        for (size_t i = 0; i < set.size() && plain == 0;) {
          if (NextCodePoint(set, i) == c) plain = letter;
        }
      }
      // Digits, spaces, other letters and the 0 that truncated UTF-8 yields all make the whole
      // reading unusable.
      if (plain == 0) return "";
      out.push_back(plain);
    }
  }
  return out;
}

bool SimplifiedFilter::LoadReadings(const std::string& path, std::string& error) {
  std::string content;
  // The ".bz2" suffix alone selects the decoder.
  const bool compressed = path.size() > 4 && path.compare(path.size() - 4, 4, ".bz2") == 0;
  if (!(compressed ? ReadBzip2File(path, content, error) : ReadTextFile(path, content, error))) return false;
  readings_.clear();
  for (size_t at = 0; at < content.size();) {
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    const std::string line = content.substr(at, end - at);
    at = end + 1;
    // Only rows that begin with "U+" carry data, so comment and blank lines are skipped here.
    if (!line.starts_with("U+")) continue;
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() != 3) continue;
    const std::string& field = fields[1];
    if (field != "kMandarin" && field != "kXHC1983" && field != "kTGHZ2013" && field != "kHanyuPinlu")
      continue;
    // Parses the hex digits after "U+". Text that cannot be parsed gives 0, which the next line
    // rejects.
    const unsigned long code = std::strtoul(fields[0].c_str() + 2, nullptr, 16);
    if (code == 0 || code > 0xffff || (code >= 0xd800 && code <= 0xdfff)) continue;  // the engine is 16-bit
    const std::string character = Ucs2ToUtf8(std::u16string(1, static_cast<char16_t>(code)));
    for (const std::string& reading : FieldReadings(field, fields[2])) {
      std::string syllable = TonelessSyllable(reading);
      // The engine has no syllable "n" or "ng" (嗯): its users spell them "en".
      if (syllable == "n" || syllable == "ng") syllable = "en";
      // Syllables the engine lacks normalize to "" and are dropped. The set merges a syllable that
      // several fields give.
      syllable = NormalizeSyllable(syllable);
      if (!syllable.empty()) readings_[character].insert(syllable);
    }
  }
  // An empty map would make ReadingKnown accept every character, so a file with no usable rows is
  // treated as an error.
  if (readings_.empty()) {
    error = path + ": no readings in kMandarin, kXHC1983, kTGHZ2013 or kHanyuPinlu";
    return false;
  }
  return true;
}

bool SimplifiedFilter::ReadingKnown(const std::string& character, const std::string& syllable) const {
  const auto found = readings_.find(character);
  // A character missing from the map is accepted with any reading, because no dictionary knows it.
  return found == readings_.end() || found->second.count(syllable) != 0;
}

bool SimplifiedFilter::Classify(const std::vector<PhraseEntry>& phrases,
                                const std::vector<CharReading>& readings, std::string& error) {
  Gb2312 gb2312;
  if (!gb2312.ok()) {
    error = "the C library has no GB2312 converter";
    return false;
  }
  // Appearing in a phrase makes a GB2312 character common even when t2s changes it on its own, as
  // with 乾 in 乾隆.
  std::set<std::string> inPhrases;
  std::vector<std::string> characters;
  for (const PhraseEntry& phrase : phrases) {
    if (!SplitCharacters(phrase.word, characters)) continue;
    inPhrases.insert(characters.begin(), characters.end());
  }
  std::set<std::string> all = inPhrases;
  for (const CharReading& reading : readings) all.insert(reading.character);

  std::vector<std::string> candidates;
  for (const std::string& character : all) {
    // Only characters that GB2312 encodes can become common.
    if (gb2312.Encodes(character)) candidates.push_back(character);
  }
  std::vector<std::string> simplified = candidates;
  if (!ConvertToSimplified(simplified, error)) return false;
  common_.clear();
  traditional_.clear();
  // gb2312_ holds every candidate, whether or not it turned out common.
  gb2312_ = std::set<std::string>(candidates.begin(), candidates.end());
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (simplified[i] == candidates[i] || inPhrases.count(candidates[i]) != 0) common_.insert(candidates[i]);
  }
  // The same judgement of t2s for the characters GB2312 does not encode.
  std::vector<std::string> others;
  // The remaining characters are the GB2312 ones that t2s changes and no phrase holds, plus the
  // non-GB2312 characters outside phrases. Any of these that conversion changes becomes
  // traditional. A non-GB2312 character that appears in a phrase ends up neither common nor
  // traditional.
  for (const std::string& character : all) {
    if (inPhrases.count(character) == 0 && common_.count(character) == 0) others.push_back(character);
  }
  simplified = others;
  if (!ConvertToSimplified(simplified, error)) return false;
  for (size_t i = 0; i < others.size(); ++i) {
    if (simplified[i] != others[i]) traditional_.insert(others[i]);
  }
  return true;
}

// Words of two or more characters are converted before classification and then serve as the phrase
// context. Every character of every word, single or not, enters as a reading with an empty
// syllable.
bool SimplifiedFilter::ClassifyWords(const std::vector<std::string>& words, std::string& error) {
  std::vector<std::string> phrases;
  std::vector<CharReading> characters;
  std::vector<std::string> split;
  for (const std::string& word : words) {
    if (!SplitCharacters(word, split)) continue;
    if (split.size() > 1) phrases.push_back(word);
    for (std::string& character : split) characters.push_back({std::move(character), "", 0});
  }
  if (!ConvertToSimplified(phrases, error)) return false;
  std::vector<PhraseEntry> converted;
  for (std::string& phrase : phrases) {
    // An empty converted word is skipped and adds no phrase context.
    if (!phrase.empty()) converted.push_back({std::move(phrase), "", 0});
  }
  return Classify(converted, characters, error);
}

bool SimplifiedFilter::HoldsUncommon(const std::string& word) const {
  std::vector<std::string> characters;
  // A word with bad UTF-8 counts as uncommon, so every caller drops it. Only Chinese characters
  // are judged, so symbols never make a word uncommon.
  if (!SplitCharacters(word, characters)) return true;
  return std::any_of(characters.begin(), characters.end(), [&](const std::string& character) {
    return IsChineseCharacter(character) && !IsCommon(character);
  });
}

bool SimplifiedFilter::IsGb2312Text(const std::string& word) const {
  std::vector<std::string> characters;
  // An empty word is not GB2312 text.
  if (!SplitCharacters(word, characters) || characters.empty()) return false;
  return std::all_of(characters.begin(), characters.end(),
                     [&](const std::string& character) { return InGb2312(character); });
}

bool IsChineseCharacter(const std::string& character) {
  size_t at = 0;
  const char32_t c = NextCodePoint(character, at);
  // The ranges are the radical blocks, CJK strokes, Extension A, the unified ideographs and the
  // compatibility ideographs. 〇 (U+3007) lies outside all of them.
  return (c >= 0x2e80 && c <= 0x2fdf) ||  // radicals
         (c >= 0x31c0 && c <= 0x31ef) ||  // strokes
         (c >= 0x3400 && c <= 0x4dbf) || (c >= 0x4e00 && c <= 0x9fff) || (c >= 0xf900 && c <= 0xfaff);
}

void DropHidingEntries(const SimplifiedFilter& filter, std::vector<CodeTableEntry>& entries,
                       CodeTableCounts& counts) {
  // The first pass marks uncommon entries and collects every code that has a common entry. The
  // second pass compacts the vector in place and keeps the order of the entries.
  std::vector<bool> uncommon(entries.size());
  std::set<std::string> codesWithCommon;
  for (size_t i = 0; i < entries.size(); ++i) {
    uncommon[i] = filter.HoldsUncommon(Ucs2ToUtf8(entries[i].word));
    if (!uncommon[i]) codesWithCommon.insert(entries[i].code);
  }
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Words are UTF-16, so more than one unit means a phrase.
    const bool phrase = entries[i].word.size() > 1;
    // Example: a code shared by 德 (common) and 徳 (uncommon) drops 徳, while an uncommon character
    // alone under its code stays.
    if (uncommon[i] && (phrase || codesWithCommon.count(entries[i].code) != 0)) {
      ++(phrase ? counts.phrases : counts.characters);
    } else {
      if (kept != i) entries[kept] = std::move(entries[i]);
      ++kept;
    }
  }
  entries.resize(kept);
}

void DropUnusedCharacters(const SimplifiedFilter& filter, std::vector<CharReading>& readings,
                          FilterCounts& counts) {
  // A seldom written character stays typeable where enough common ones of its
  // reading come first; it only goes where it would show among the first few.
  std::map<std::string, size_t> commonPerSyllable;
  for (const CharReading& reading : readings) {
    // The counts are keyed by normalized syllable, so readings the engine lacks all share the ""
    // key.
    if (filter.IsCommon(reading.character)) ++commonPerSyllable[NormalizeSyllable(reading.pinyin)];
  }
  const size_t before = readings.size();
  std::erase_if(readings, [&](const CharReading& reading) {
    if (filter.IsCommon(reading.character)) return false;
    if (filter.IsTraditional(reading.character)) return true;
    // Example: a character counted 50 under a syllable with 3 common characters is dropped, and
    // under a syllable with 8 common characters it stays.
    return reading.count < kSeldomCount &&
           commonPerSyllable[NormalizeSyllable(reading.pinyin)] < kCommonBeforeSeldom;
  });
  counts.characters += before - readings.size();
}

void DropUncommonPhrases(const SimplifiedFilter& filter, std::vector<PhraseEntry>& phrases,
                         FilterCounts& counts) {
  std::vector<std::string> characters;
  const size_t before = phrases.size();
  std::erase_if(phrases, [&](const PhraseEntry& phrase) {
    // Every character must be common, including non-Chinese ones, because IsCommon is false for
    // anything unclassified. Bad UTF-8 also drops the phrase.
    return !SplitCharacters(phrase.word, characters) ||
           !std::all_of(characters.begin(), characters.end(),
                        [&](const std::string& character) { return filter.IsCommon(character); });
  });
  counts.phrasesUncommon += before - phrases.size();
}

void DropUnknownReadings(const SimplifiedFilter& filter, std::vector<PhraseEntry>& phrases,
                         std::vector<CharReading>& readings, FilterCounts& counts) {
  const size_t phrasesBefore = phrases.size();
  std::vector<std::string> characters;
  std::erase_if(phrases, [&](const PhraseEntry& phrase) {
    std::istringstream syllables(phrase.pinyin);
    if (!SplitCharacters(phrase.word, characters)) return false;  // left to the builder to count
    for (const std::string& character : characters) {
      std::string syllable;
      // When the pinyin has fewer syllables than the word has characters, the phrase is kept.
      if (!(syllables >> syllable)) return false;
      const std::string spelled = NormalizeSyllable(syllable);
      // A syllable the engine lacks is not judged here. One unknown reading is enough to drop the
      // whole phrase.
      if (!spelled.empty() && !filter.ReadingKnown(character, spelled)) return true;
    }
    return false;
  });
  counts.phrasesReading += phrasesBefore - phrases.size();
  const size_t readingsBefore = readings.size();
  std::erase_if(readings, [&](const CharReading& reading) {
    const std::string spelled = NormalizeSyllable(reading.pinyin);
    // As with phrases, only a syllable the engine knows can cause a reading to be dropped.
    return !spelled.empty() && !filter.ReadingKnown(reading.character, spelled);
  });
  counts.readings += readingsBefore - readings.size();
}
