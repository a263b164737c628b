// Long random sessions through the engine bridge, driven as the keyboard's
// model drives it: whatever a user can type, pick or import must come back
// without a crash, a hang or a sanitizer report, and every shown list must be
// fit to show. The seeds are fixed, so a failure names an operation that
// replays the same way every time.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/DBTableQuery.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinQueryManager.h"
#include "tests/engine/facade/EngineFixture.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr long kPinYin26 = 1;
constexpr long kPinYin9 = 2;
constexpr long kWuBi26 = 3;

const char* const kSyllables[] = {
    "ni",    "hao", "zhong", "guo",   "ren",    "xing",   "hang",  "ma",     "shi",  "wo",    "men",   "de",
    "shang", "hai", "bei",   "jing",  "zhuang", "chuang", "lv",    "nve",    "er",   "a",     "o",     "e",
    "ai",    "ang", "xian",  "xi",    "an",     "qu",     "jiong", "shuang", "zi",   "ci",    "si",    "yi",
    "wu",    "yu",  "yuan",  "zhang", "san",    "li",     "si",    "wang",   "ming", "chang", "jiang", "kuai",
};

// Letters of the nine-key pad, in digit order from 2.
char DigitOf(char letter) {
  // The pad is indexed by the letter's offset from 'a'. For example, 'h' is offset 7, which lands
  // in the "444" run, so it gives '4'. The run for 'p' to 's' holds four letters, and so does the
  // run for 'w' to 'z'. Anything that is not a lowercase letter yields '1'.
  static const std::string pad = "22233344455566677778889999";
  return letter >= 'a' && letter <= 'z' ? pad[static_cast<size_t>(letter - 'a')] : '1';
}

// Turns bytes below space, DEL and above, and the backslash itself into \xNN, so a failure message
// stays on one readable line. Escaping the backslash keeps a literal "\x41" in the text from
// passing for an escaped byte.
std::string Printable(const std::string& text) {
  std::ostringstream out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out << c;
    } else {
      static const char hex[] = "0123456789abcdef";
      // The high nibble is c >> 4 and the low nibble is c & 15. For example, byte 0xff is written
      // as "\xff".
      out << "\\x" << hex[c >> 4] << hex[c & 15];
    }
  }
  return out.str();
}

// Unlike Printable, this counts the backslash as allowed. It is the check that pinyin, readings
// and the split hold no control or high bytes.
bool IsPrintableAscii(const std::string& text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) return false;
  }
  return true;
}

// Wraps a seeded mt19937, so a session draws the same sequence for the same seed. The standard
// fixes mt19937's output but leaves the distribution algorithms to each library, so replays match
// exactly only on the same standard library.
class Random {
 public:
  explicit Random(uint32_t seed) : m_engine(seed) {}
  size_t Below(size_t bound) {
    // Returns a value in [0, bound). A bound of 0 returns 0 without drawing, so the stream does
    // not advance on that call.
    return bound == 0 ? 0 : std::uniform_int_distribution<size_t>(0, bound - 1)(m_engine);
  }
  bool Chance(double p) { return std::bernoulli_distribution(p)(m_engine); }
  template <typename T, size_t N>
  const T& Of(const T (&items)[N]) {
    return items[Below(N)];
  }
  template <typename T>
  const T& Of(const std::vector<T>& items) {
    return items[Below(items.size())];
  }

 private:
  std::mt19937 m_engine;
};

// A code of the kind a user can produce on `method`'s keyboard, or worse.
std::string RandomCode(Random& random, long method) {
  // Letters are generated first and turned into digits only at the end, so each case below serves
  // both keyboards.
  const bool nineKey = method == kPinYin9;
  std::string code;
  // There are ten equal cases. One in ten is the empty code, three are whole syllables and two are
  // random letters. A held key, apostrophe runs and raw bytes take one each, and the default case
  // takes the last draw, 9.
  switch (random.Below(10)) {
    case 0:
      return code;
    case 1:
    case 2:
    case 3: {  // whole syllables, as someone typing words would
      // About 30% of the time this gives 1 to 16 syllables, otherwise 1 to 5.
      const size_t count = 1 + random.Below(random.Chance(0.3) ? 16 : 5);
      for (size_t i = 0; i < count; ++i) {
        code += random.Of(kSyllables);
        // Apostrophes are added on the 26-key path only. On nine-key they would pass through the
        // digit mapping unchanged.
        if (!nineKey && random.Chance(0.1)) code += '\'';
      }
      break;
    }
    case 4:
    case 5: {  // random keys of the pad, sometimes a long run
      // This gives 1 to 48 letters in long runs, otherwise 1 to 8.
      const size_t length = 1 + random.Below(random.Chance(0.3) ? 48 : 8);
      for (size_t i = 0; i < length; ++i) code += static_cast<char>('a' + random.Below(26));
      break;
    }
    case 6: {  // one key held down
      // One letter, repeated 1 to 48 times.
      code.assign(1 + random.Below(48), static_cast<char>('a' + random.Below(26)));
      break;
    }
    case 7: {  // apostrophes, alone, doubled and in runs
      const size_t length = 1 + random.Below(20);
      for (size_t i = 0; i < length; ++i) {
        // Each piece is either a run of 1 to 4 apostrophes (40%) or a syllable. This produces
        // leading, trailing and adjacent separators.
        code +=
            random.Chance(0.4) ? std::string(1 + random.Below(4), '\'') : std::string(random.Of(kSyllables));
      }
      break;
    }
    case 8: {  // bytes no keyboard sends
      const size_t length = 1 + random.Below(12);
      // 1 + Below(255) gives bytes 1 to 255, so this case never produces a zero byte.
      for (size_t i = 0; i < length; ++i) code += static_cast<char>(1 + random.Below(255));
      break;
    }
    default: {  // letters with stray bytes among them
      // Mixes digits, capitals, a space, SQL wildcard characters, a double quote, a multibyte
      // character and a byte that is never valid UTF-8 in among the syllables.
      static const char* const kOdd[] = {"0", "1", "A", "Z", " ", "%", "_", "\"", "中", "\xff", "-", "?"};
      const size_t length = 1 + random.Below(10);
      for (size_t i = 0; i < length; ++i)
        code += random.Chance(0.3) ? random.Of(kOdd) : random.Of(kSyllables);
      break;
    }
  }
  if (!nineKey) return code;
  std::string digits;
  // Only lowercase letters become digits; everything else passes through, so nine-key codes can
  // hold non-digits. Worked example: "ni'hao" becomes "64'426".
  for (char c : code) digits += (c >= 'a' && c <= 'z') ? DigitOf(c) : c;
  return digits;
}

// Names as a phone book import could carry them. They also serve as foreign picks and as text for
// association lookups.
std::string RandomContactName(Random& random) {
  // The fixed list covers both kinds of quote, SQL wildcards, an empty name, a statement-like name
  // and names made of or ending in bytes that are not valid UTF-8.
  static const char* const kNames[] = {
      "张三",     "李四",     "王小明", "O'Brien",  "100%", "a_b",
      "\"引号\"", "'",        "''",     "%",        "_",    "",
      "Tom",      "欧阳娜娜", "张\xe4", "\xff\xfe", "行长", "李;drop table PhoneBookV1;--",
  };
  // A quarter of the time this gives a long run of one character, a quarter raw bytes, and half a
  // name from the fixed list.
  switch (random.Below(4)) {
    case 0: {
      std::string name;
      // From 1 to 80 copies of a three-byte UTF-8 character, so up to 240 bytes.
      const size_t length = 1 + random.Below(80);
      for (size_t i = 0; i < length; ++i) name += "张";
      return name;
    }
    case 1: {
      std::string name;
      // The length runs from 0 to 11, and Below(256) includes 0, so names can be empty or hold
      // embedded zero bytes.
      const size_t length = random.Below(12);
      for (size_t i = 0; i < length; ++i) name += static_cast<char>(random.Below(256));
      return name;
    }
    default:
      return random.Of(kNames);
  }
}

// The rule for every shown list: no empty word and no word shown twice. Each offending word is
// reported, not just the first.
void CheckList(const std::vector<std::string>& words, const std::string& what) {
  // std::set compares byte by byte, so words that differ only in invisible bytes count as
  // distinct.
  std::set<std::string> seen;
  for (const std::string& word : words) {
    EXPECT_FALSE(word.empty()) << what;
    EXPECT_TRUE(seen.insert(word).second) << what << ": \"" << Printable(word) << "\" shown twice";
  }
}

// The keyboard's composition state between keys: the typed code, the partial
// picks and their pinyin, the nine-key syllables fixed from the readings.
class Composer {
 public:
  // The method is sent to the engine and the composition is then cleared, so no code typed for one
  // keyboard is queried under another.
  void SetMethod(long method) {
    m_method = method;
    CLexiconWrapper::setInputMethod(method);
    Reset();
  }
  long Method() const { return m_method; }
  bool NineKey() const { return m_method == kPinYin9; }
  const std::vector<std::string>& Shown() const { return m_shown; }
  const std::vector<std::string>& Readings() const { return m_readings; }
  const std::string& Code() const { return m_code; }

  void Reset() {
    m_code.clear();
    m_fixed.clear();
    m_picked.clear();
    m_pickedPinYin.clear();
    m_split.clear();
    m_shown.clear();
    m_readings.clear();
  }

  // Starts from scratch each time, dropping earlier partial picks and fixed readings. Run relies
  // on this when it retypes an edited code whole.
  const std::vector<std::string>& Type(const std::string& code) {
    Reset();
    m_code = code;
    return Query();
  }

  // Nine-key queries pass the fixed syllables and the remaining digits to querySelect, then fetch
  // the readings. Other methods pass only the code to queryNormal. Both paths then refresh the
  // split.
  const std::vector<std::string>& Query() {
    if (NineKey()) {
      m_shown = CLexiconWrapper::querySelect(m_fixed, m_code);
      m_readings = CLexiconWrapper::getFirst9GPyParse();
    } else {
      // Wubi codes are four letters: a fifth starts the next code.
      if (m_method == kWuBi26 && m_code.size() >= 5) m_code = m_code.substr(4);
      m_shown = CLexiconWrapper::queryNormal(m_code);
      m_readings.clear();
    }
    m_split = CLexiconWrapper::getCandSplit();
    return m_shown;
  }

  // Fixes a nine-key reading: its letters replace as many leading digits.
  const std::vector<std::string>& FixReading(const std::string& reading) {
    // Readings are joined with apostrophes. Fixing "ni" and then "hao" gives "ni'hao".
    m_fixed += m_fixed.empty() ? reading : "'" + reading;
    // The reading takes one leading digit per letter. Fixing "ni" on "64426" leaves "426". A
    // reading as long as the digits or longer empties the code.
    m_code = reading.size() >= m_code.size() ? std::string() : m_code.substr(reading.size());
    return Query();
  }

  // Picks `word`; returns true and the committed text when it commits.
  bool Pick(const std::string& word, std::string& committed) {
    // When selectCand returns false, the word is kept as a partial pick, its pinyin is appended
    // and the keys it covers are removed. When it returns true, the whole composition is treated
    // as committed.
    if (!CLexiconWrapper::selectCand(word, m_picked, m_pickedPinYin)) {
      const std::string pinyin = CLexiconWrapper::getSelectCandPinYin(word);
      m_picked.push_back(word);
      m_pickedPinYin += pinyin;
      size_t letters = 0;
      // Apostrophes are not counted, since each letter matches one key. For example, "zhong'guo"
      // counts 8.
      for (char c : pinyin) letters += c != '\'';
      if (NineKey() && !m_fixed.empty()) {
        // The pick covers fixed syllables first, then digits.
        const size_t fixedLetters = m_fixed.size();
        if (letters >= fixedLetters) {
          letters -= fixedLetters;
          m_fixed.clear();
        } else {
          // A pick shorter than the fixed text drops that many characters from the front of it,
          // and none from the digits.
          m_fixed = m_fixed.substr(letters);
          letters = 0;
        }
      }
      // The remaining letter count removes as many leading keys. Covering all of them or more
      // leaves an empty code.
      m_code = letters >= m_code.size() ? std::string() : m_code.substr(letters);
      return false;
    }
    committed.clear();
    // The committed text is the partial picks in order followed by the final word. For example,
    // the picks "中国" and then "人" commit "中国人".
    for (const std::string& part : m_picked) committed += part;
    committed += word;
    Reset();
    return true;
  }

 private:
  // Starts on 26-key pinyin. Session::Start re-sends whatever method is held, so a restart keeps
  // the current keyboard.
  long m_method = kPinYin26;
  std::string m_code;
  // Nine-key syllables fixed so far, joined by apostrophes.
  std::string m_fixed;
  std::vector<std::string> m_picked;
  // Pinyin of all partial picks, concatenated and passed to each selectCand.
  std::string m_pickedPinYin;
  std::string m_split;
  std::vector<std::string> m_shown;
  std::vector<std::string> m_readings;
};

// One timed step and its description, for the slowest-steps log.
struct SlowOperation {
  double milliseconds = 0;
  std::string operation;
};

// One engine started on a dictionary folder and a user folder, and a random
// session on it.
class Session {
 public:
  // Each session owns its random stream, so two sessions with the same seed draw the same
  // operations.
  Session(std::string dict, std::string user, uint32_t seed)
      : m_dict(std::move(dict)), m_user(std::move(user)), m_random(seed) {}

  void Start() {
    // The trie's diagnostic stream is set to null after init. The character set, the 180-word cap
    // and the method are then re-sent, because a restart from Run also comes through here.
    CLexiconWrapper::initDBSystem(m_dict, m_user);
    SolSingleton<CPinYinManager>::Singleton()->GetDoubleTire()->SetDiagnosticStream(nullptr);
    CLexiconWrapper::setCharacterSet(m_traditional ? 2 : 1);
    CLexiconWrapper::setMaxCandSize(180);
    // Re-sends the current method, which also clears the composition.
    m_composer.SetMethod(m_composer.Method());
  }

  // Runs `count` random operations; the slowest are kept for the log.
  void Run(size_t count) {
    // Repeated entries weight the draw: each kind of pinyin comes up two times in five, and Wubi
    // one in five.
    static const long kMethods[] = {kPinYin26, kPinYin26, kPinYin9, kPinYin9, kWuBi26};
    // Values outside the three known methods. They are drawn only 5% of the time.
    static const long kOddMethods[] = {0, 4, 5, 6, -1, 99};
    // Caps include 0, -1 and a value above the default of 180.
    static const long kSizes[] = {0, 1, 5, 180, 1000, -1};
    for (size_t step = 0; step < count; ++step) {
      // The operation is chosen by range: 0–24 type a code, 25–34 edit keys, 35–59 pick, 60–64
      // foreign pick, 65–69 reading or direct querySelect, 70–74 association, 75–81 method, 82–85
      // character set, 86–89 reset, 90–93 contacts, 94–95 cap, 96–97 split and 98–99 restart.
      const size_t kind = m_random.Below(100);
      std::ostringstream what;
      // Written before the operation, so a failure names the step and the method that was active
      // when it began.
      what << "step " << step << " method " << m_composer.Method() << ": ";
      const auto begin = std::chrono::steady_clock::now();
      if (kind < 25) {
        const std::string code = RandomCode(m_random, m_composer.Method());
        what << "type \"" << Printable(code) << "\"";
        CheckList(m_composer.Type(code), what.str());
      } else if (kind < 35) {
        // More keys on the composition, or one taken back.
        std::string code = m_composer.Code();
        // Thirty percent of the time, the last key is taken back when there is one. Otherwise 1 to
        // 4 characters of a new code are appended, so codes can grow over many steps.
        if (m_random.Chance(0.3) && !code.empty()) {
          code.pop_back();
        } else {
          code += RandomCode(m_random, m_composer.Method()).substr(0, 1 + m_random.Below(4));
        }
        what << "keys now \"" << Printable(code) << "\"";
        // The edited code is typed again whole, which drops partial picks and fixed readings.
        CheckList(m_composer.Type(code), what.str());
      } else if (kind < 60) {
        // A copy, because Pick and Query replace the composer's list while the word is in use.
        const std::vector<std::string> shown = m_composer.Shown();
        // This continue skips the timing, the recent log and the failure check for this step.
        if (shown.empty() && m_association.empty()) continue;
        // With nothing shown, an association word is picked. With both lists available, an
        // association word is picked 20% of the time.
        if (shown.empty() || (!m_association.empty() && m_random.Chance(0.2))) {
          // An association word goes to the text as it is; its own association follows.
          const std::string word = m_random.Of(m_association);
          what << "association pick \"" << word << "\"";
          // The new association list is looked up from the association word just picked, so picks
          // can chain.
          m_association = CLexiconWrapper::getThinkVectorCandNode(word);
          CheckAssociation(what.str());
        } else {
          // Mostly one of the first few, as people pick.
          const size_t index = m_random.Chance(0.7) ? m_random.Below(std::min<size_t>(shown.size(), 5))
                                                    : m_random.Below(shown.size());
          const std::string word = shown[index];
          what << "pick " << index << " \"" << word << "\" of code \"" << Printable(m_composer.Code())
               << "\"";
          std::string committed;
          if (m_composer.Pick(word, committed)) {
            EXPECT_TRUE(committed.ends_with(word)) << what.str();
            // After a commit, the association is looked up on the whole committed text, not only
            // the last word.
            m_association = CLexiconWrapper::getThinkVectorCandNode(committed);
            CheckAssociation(what.str());
          } else {
            // After a partial pick, the remaining code is queried again and that list is checked
            // too.
            CheckList(m_composer.Query(), what.str() + ", the rest");
          }
        }
        // An empty word is asked for its pinyin after either branch. Even for a word in no list,
        // the answer must be printable ASCII.
        const std::string pinyin = CLexiconWrapper::getSelectCandPinYin("");
        EXPECT_TRUE(IsPrintableAscii(pinyin)) << what.str() << ": pinyin \"" << Printable(pinyin) << "\"";
      } else if (kind < 65) {
        // A stale or foreign word, as a list that changed under the finger would give.
        static const char* const kForeign[] = {"", "你好", "中國", "x", "\xff", "你好你好你好你好你好"};
        // Half the time the word comes from the fixed foreign list, otherwise it is a contact
        // name, which may be empty or raw bytes.
        const std::string word = m_random.Chance(0.5) ? m_random.Of(kForeign) : RandomContactName(m_random);
        what << "pick out of the list \"" << Printable(word) << "\"";
        // Seventy percent of the time the word goes through the composer, so it can become a
        // partial pick with whatever pinyin the engine returns. Otherwise selectCand gets an
        // unrelated pick list and code.
        if (m_random.Chance(0.7)) {
          std::string committed;
          m_composer.Pick(word, committed);
        } else {
          // A model whose own record of earlier picks went astray.
          std::vector<std::string> picked;
          for (size_t i = m_random.Below(4); i > 0; --i) {
            picked.push_back(m_composer.Shown().empty() || m_random.Chance(0.3)
                                 ? RandomContactName(m_random)
                                 : m_random.Of(m_composer.Shown()));
          }
          // Always a 26-key code, whatever method is active.
          const std::string code = RandomCode(m_random, kPinYin26);
          what << " after";
          for (const std::string& part : picked) what << " \"" << Printable(part) << "\"";
          what << " coded \"" << Printable(code) << "\"";
          CLexiconWrapper::selectCand(word, picked, code);
          // The composer is cleared because its state no longer matches what the engine was given.
          m_composer.Reset();
        }
        CheckList(m_composer.Query(), what.str());
      } else if (kind < 70) {
        // Without nine-key readings, querySelect is called directly with random letters and
        // digits, and the composer's state is left untouched.
        if (m_composer.NineKey() && !m_composer.Readings().empty()) {
          const std::string reading = m_random.Of(m_composer.Readings());
          what << "reading \"" << reading << "\" on \"" << m_composer.Code() << "\"";
          EXPECT_TRUE(IsPrintableAscii(reading)) << what.str();
          CheckList(m_composer.FixReading(reading), what.str());
        } else {
          const std::string fixed = RandomCode(m_random, kPinYin26);
          const std::string digits = RandomCode(m_random, kPinYin9);
          what << "querySelect \"" << Printable(fixed) << "\" \"" << Printable(digits) << "\"";
          CheckList(CLexiconWrapper::querySelect(fixed, digits), what.str());
          // Both results are thrown away; the calls only run the engine paths that follow a query.
          CLexiconWrapper::getFirst9GPyParse();
          CLexiconWrapper::getCandSplit();
        }
      } else if (kind < 75) {
        // Method 1 is 26-key pinyin, so the code has letters and apostrophes, not digits.
        const std::string text = m_random.Chance(0.5) ? RandomContactName(m_random) : RandomCode(m_random, 1);
        what << "association of \"" << Printable(text) << "\"";
        m_association = CLexiconWrapper::getThinkVectorCandNode(text);
        CheckAssociation(what.str());
      } else if (kind < 82) {
        const long method = m_random.Chance(0.05) ? m_random.Of(kOddMethods) : m_random.Of(kMethods);
        what << "method " << method;
        m_composer.SetMethod(method);
        // The association list is dropped together with the composition that SetMethod cleared.
        m_association.clear();
      } else if (kind < 86) {
        // The character set sent is 2 when traditional, otherwise 1. The current code is then
        // queried again under the new set.
        m_traditional = !m_traditional;
        what << "traditional " << m_traditional;
        CLexiconWrapper::setCharacterSet(m_traditional ? 2 : 1);
        CheckList(m_composer.Query(), what.str());
      } else if (kind < 90) {
        what << "reset";
        m_composer.Reset();
        m_association.clear();
      } else if (kind < 94) {
        std::vector<std::string> names;
        const size_t count = m_random.Below(8);
        for (size_t i = 0; i < count; ++i) names.push_back(RandomContactName(m_random));
        what << "contacts";
        for (const std::string& name : names) what << " \"" << Printable(name) << "\"";
        // Half of the imports clear the phone book first, so names from earlier imports can pile
        // up. The import list may be empty.
        if (m_random.Chance(0.5)) CLexiconWrapper::clearPhoneBook();
        CLexiconWrapper::doImportPhoneBook(names);
      } else if (kind < 96) {
        // A cap of 0 or -1 comes up too, and the current code is queried again under it.
        const long size = m_random.Of(kSizes);
        what << "max size " << size;
        CLexiconWrapper::setMaxCandSize(size);
        CheckList(m_composer.Query(), what.str());
      } else if (kind < 98) {
        what << "split " << Printable(CLexiconWrapper::getCandSplit());
        // The split is read a second time for the check, after once for the message.
        EXPECT_TRUE(IsPrintableAscii(CLexiconWrapper::getCandSplit())) << what.str();
      } else {
        // The keyboard starts the engine again when its extension is reloaded;
        // sometimes without stopping it first.
        what << "restart";
        // Thirty percent of restarts call Start without a release first.
        if (m_random.Chance(0.7)) CLexiconWrapper::release();
        Start();
        m_association.clear();
      }
      const double milliseconds =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
      // The time covers the checks and message building as well as the engine calls.
      Keep({milliseconds, what.str()});
      m_recent.push_back(what.str());
      // Keeps only the last kRecent (12) descriptions, dropping the oldest.
      if (m_recent.size() > kRecent) m_recent.erase(m_recent.begin());
      // HasFailure covers the whole current test, so the session stops after the first failed
      // expectation and adds the last 12 operations.
      if (::testing::Test::HasFailure()) {
        std::string recent;
        for (const std::string& line : m_recent) recent += "\n  " + line;
        // ADD_FAILURE is itself a failure, so RunSessions also sees HasFailure and skips its
        // remaining seeds.
        ADD_FAILURE() << "first failure; the last operations:" << recent;
        return;
      }
    }
  }

  const std::vector<SlowOperation>& Slowest() const { return m_slowest; }

 private:
  // Association words need only be non-empty. Unlike CheckList, repeats are allowed here.
  void CheckAssociation(const std::string& what) {
    for (const std::string& word : m_association) EXPECT_FALSE(word.empty()) << what;
  }

  // Appends, sorts slowest first and truncates to kKept (5), so at most six entries are ever
  // sorted.
  void Keep(SlowOperation operation) {
    constexpr size_t kKept = 5;
    m_slowest.push_back(std::move(operation));
    std::sort(m_slowest.begin(), m_slowest.end(),
              [](const SlowOperation& a, const SlowOperation& b) { return a.milliseconds > b.milliseconds; });
    if (m_slowest.size() > kKept) m_slowest.resize(kKept);
  }

  std::string m_dict;
  std::string m_user;
  Random m_random;
  Composer m_composer;
  // The current association list. It is cleared on method change, reset and restart.
  std::vector<std::string> m_association;
  // Mirrors the character set last sent. Start re-sends it after a restart.
  bool m_traditional = false;
  std::vector<SlowOperation> m_slowest;
  // What led up to a failure, for its message.
  static constexpr size_t kRecent = 12;
  std::vector<std::string> m_recent;
};

// Prints to stdout, outside gtest's messages, in milliseconds to two decimals.
void PrintSlowest(const Session& session) {
  for (const SlowOperation& slow : session.Slowest()) {
    std::printf("  %.2f ms  %s\n", slow.milliseconds, slow.operation.c_str());
  }
}

// Commits on each keyboard until something is learned, so that every user
// table holds rows.
void LearnSomething() {
  // One or two codes for each keyboard, plus method 5 with an English word.
  const std::pair<long, const char*> typed[] = {
      {kPinYin26, "zhongguoren"}, {kPinYin26, "nihao"}, {kPinYin9, "946648426736"},
      {kPinYin9, "64426"},        {kWuBi26, "wqvb"},    {5, "hello"},
  };
  Composer composer;
  // Three rounds, so the same picks are made again.
  for (int round = 0; round < 3; ++round) {
    for (const auto& [method, code] : typed) {
      composer.SetMethod(method);
      std::vector<std::string> shown = composer.Type(code);
      std::string committed;
      // Always takes the first shown word, at most six times per code. It stops on a commit or an
      // empty list.
      for (int picks = 0; picks < 6 && !shown.empty(); ++picks) {
        if (composer.Pick(shown.front(), committed)) break;
        shown = composer.Query();
      }
    }
  }
  // Also imports contacts, so the phone book table gets rows.
  CLexiconWrapper::doImportPhoneBook({"张三", "李四", "中国人"});
}

// Every cell of every user table takes, row by row, one of the values that a
// damaged or foreign database can hold in place of the engine's own.
void SpoilUserDatabase(const fs::path& path) {
  // The engine must have released the database before this edits it; SessionOnSpoiledRows releases
  // first.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  std::vector<std::string> tables;
  sqlite3_stmt* statement = nullptr;
  // Lists every table from sqlite_master.
  sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table'", -1, &statement, nullptr);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
  }
  sqlite3_finalize(statement);
  EXPECT_GE(tables.size(), 5u);
  for (const std::string& table : tables) {
    std::vector<std::string> columns;
    sqlite3_prepare_v2(db, ("pragma table_info(" + table + ")").c_str(), -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    // Rows under codes that the sessions type, for the tables that they leave empty.
    std::string codeColumns;
    size_t codeCount = 0;
    for (const std::string& column : columns) {
      if (column.ends_with("Code")) {
        codeColumns += (codeCount++ == 0 ? "" : ", ") + column;
      }
    }
    // Each code is written into every code column of a new row, and other columns take their
    // defaults. "Insert or ignore" skips rows that would break a constraint.
    for (const char* code : {"a", "wq", "wqvb", "ni", "nihao", "hello", "64426", "zhongguo"}) {
      // Tables with no code column get no seeded rows.
      if (codeCount == 0) break;
      std::string values;
      for (size_t i = 0; i < codeCount; ++i) values += std::string(i == 0 ? "" : ", ") + "'" + code + "'";
      const std::string sql =
          "insert or ignore into " + table + "(" + codeColumns + ") values(" + values + ")";
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    std::string copied;
    // Column 0 is skipped and NULL is given in its place, so each copy gets a new rowid when
    // column 0 is an integer primary key.
    for (size_t i = 1; i < columns.size(); ++i) copied += ", " + columns[i];
    // Copies of each row, so that each kind of bad value meets each row.
    for (int i = 0; i < 3; ++i) {
      const std::string sql = "insert or ignore into " + table + " select NULL" + copied + " from " + table;
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    // Each column after the first is updated on its own. The value depends on ID and on k, the
    // column's position.
    for (size_t i = 1; i < columns.size(); ++i) {
      const std::string& column = columns[i];
      // Worked example: for ID 2 and k 2, ((74 + 22) × (2 + 10)) % 7 = 1152 % 7 = 4, giving
      // -2147483648. Odd rows with an integer value get 2147483647 when ID % 4 is 1, otherwise
      // -2147483648.
      const std::string k = std::to_string(i);
      // Odd rows keep their texts and get extreme counts; even rows get a mix
      // of bad values that varies from column to column.
      const std::string sql =
          "update or ignore " + table + " set " + column + " = case when ID % 2 = 1 then case when typeof(" +
          column + ") = 'integer' then (case when ID % 4 = 1 then 2147483647 else -2147483648 end) else " +
          column + " end else case ((ID * 37 + " + k + " * 11) * (ID + " + k +
          " * 5)) % 7 when 0 then NULL when 1 then '' when 2 then x'00ff1027' when 3 then 2147483647 when 4 "
          "then -2147483648 when 5 then '%''_' else " +
          column + " end end";
      // "Update or ignore" skips rows where the new value would break a constraint, instead of
      // failing the statement.
      EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
  }
  sqlite3_close(db);
}

class RobustnessTest : public ::testing::Test {
 protected:
  // Releases the engine and the table-query singleton, so the next test starts without state left
  // over from this one.
  void TearDown() override {
    CLexiconWrapper::release();
    SolSingleton<CDBTableQuery>::Release();
  }

  // The folder strings passed to the engine end in "/".
  std::string Folder(const std::string& name) const { return (m_dir.path() / name).string() + "/"; }

  // All seeds share the same folders, so later seeds start on the user data that earlier ones left
  // behind.
  void RunSessions(const std::string& dict, const std::string& user, std::initializer_list<uint32_t> seeds,
                   size_t count) {
    for (uint32_t seed : seeds) {
      SCOPED_TRACE("seed " + std::to_string(seed));
      Session session(dict, user, seed);
      session.Start();
      session.Run(count);
      std::printf("seed %u, slowest operations:\n", seed);
      PrintSlowest(session);
      CLexiconWrapper::release();
      // Skips the remaining seeds once any failure is recorded.
      if (HasFailure()) return;
    }
  }

  // Copies the full dictionaries into `name`, or returns false when they are not built.
  bool CopyFullDictionaries(const std::string& name) {
    // An empty path means the full dictionaries are not available.
    const fs::path full = tavrini::test::FullDictDir();
    if (full.empty()) return false;
    // Without copy_options::recursive, fs::copy copies only the files directly inside the folder.
    fs::copy(full, m_dir.path() / name);
    return true;
  }

  // A session that learns, the database spoiled, then the same session again:
  // the same seed types the same codes, so the spoiled rows come back.
  void SessionOnSpoiledRows(const std::string& dict, const std::string& userName, uint32_t seed) {
    // The MB subfolder is where the user database is created.
    fs::create_directories(m_dir.path() / userName / "MB");
    {
      Session session(dict, Folder(userName), seed);
      session.Start();
      // Four hundred random steps, then LearnSomething fills the user tables. The release closes
      // the database before it is spoiled.
      session.Run(400);
      LearnSomething();
      CLexiconWrapper::release();
    }
    SpoilUserDatabase(m_dir.path() / userName / "MB" / "UserData.db");
    // If spoiling failed, the second session is not run.
    ASSERT_FALSE(HasFailure());
    Session session(dict, Folder(userName), seed);
    session.Start();
    // LearnSomething runs first this time, so the spoiled rows under its codes are read before the
    // random steps.
    LearnSomething();
    session.Run(400);
    CLexiconWrapper::release();
  }

  tavrini::test::TempDir m_dir;
};

TEST_F(RobustnessTest, RandomSessionsOnSmallDictionaries) {
  // Four seeds of 1500 steps each, on the small dictionaries.
  facadetest::WriteSmallDictionaries(m_dir.path() / "dict");
  fs::create_directories(m_dir.path() / "user" / "MB");
  RunSessions(Folder("dict"), Folder("user"), {1, 2, 3, 4}, 1500);
}

// English echoes what was typed, so nothing typed, or a digit without
// letters, echoes nothing; and a blank pick must not be learned as a word.
TEST_F(RobustnessTest, EnglishShowsNoBlankWord) {
  facadetest::WriteSmallDictionaries(m_dir.path() / "dict");
  fs::create_directories(m_dir.path() / "user" / "MB");
  CLexiconWrapper::initDBSystem(Folder("dict"), Folder("user"));
  for (long method : {5, 6}) {
    SCOPED_TRACE("method " + std::to_string(method));
    CLexiconWrapper::setInputMethod(method);
    // Checks an empty code on queryNormal and, next, the digit "1" alone on querySelect.
    CheckList(CLexiconWrapper::queryNormal(""), "nothing typed");
    CheckList(CLexiconWrapper::querySelect("", "1"), "digit without letters");
    // A blank pick, then the same queries again, so a blank word learned by the pick would show.
    CLexiconWrapper::selectCand("", {}, "");
    CheckList(CLexiconWrapper::queryNormal(""), "after a blank pick");
    CheckList(CLexiconWrapper::querySelect("", ""), "after a blank pick");
  }
}

TEST_F(RobustnessTest, RandomSessionsOnFullDictionaries) {
  if (!CopyFullDictionaries("dict")) GTEST_SKIP() << "the full dictionaries are not built";
  fs::create_directories(m_dir.path() / "user" / "MB");
  RunSessions(Folder("dict"), Folder("user"), {11, 12}, 600);
}

// Dozens of readings of one nine-key keystroke begin with the same syllable:
// its characters are read once, and those that no list can reach are not
// kept (the keystroke below read some ten thousand of them).
TEST_F(RobustnessTest, NineKeyKeystrokeReadsEachCharacterOnce) {
  if (!CopyFullDictionaries("dict")) GTEST_SKIP() << "the full dictionaries are not built";
  fs::create_directories(m_dir.path() / "user" / "MB");
  CLexiconWrapper::initDBSystem(Folder("dict"), Folder("user"));
  CLexiconWrapper::setMaxCandSize(180);
  CLexiconWrapper::setInputMethod(2);
  // Typed as the keyboard does, which asks for the split and the readings after each key.
  const std::string digits = "9579454996647";
  for (size_t keys = 1; keys <= digits.size(); ++keys) {
    CLexiconWrapper::querySelect("", digits.substr(0, keys));
    CLexiconWrapper::getCandSplit();
    CLexiconWrapper::getFirst9GPyParse();
  }
  // The query manager's single-character list as the last keystroke left it.
  const CandList* singles = SolSingleton<CPinYinQueryManager>::Singleton()->GetPYSingleMatchVectorCandNode();
  ASSERT_NE(singles, nullptr);
  // Keyed on the data pointer and the pinyin, so the same character under the same reading may
  // appear only once.
  std::set<std::pair<const void*, std::string>> entries;
  for (const CCandNode* node : *singles) {
    EXPECT_TRUE(entries.emplace(node->m_pData, node->m_sPinYin).second)
        << node->m_sWord << " " << node->m_sPinYin;
  }
  // Bounded by kCutAfterWords times the cap of 180 set above.
  EXPECT_LE(singles->size(), kCutAfterWords * 180);
  CLexiconWrapper::release();
}

// Ways a dictionary file can be found on a device: gone, cut short by a full
// disk, or overwritten in places.
enum class Damage { Missing, Empty, Short, Half, Header, Scattered, FewBytes };

// Reads the whole file, damages it in memory and writes it back. Missing removes the file instead.
void DamageFile(const fs::path& path, Damage damage, Random& random) {
  std::string bytes = tavrini::test::ReadFile(path);
  switch (damage) {
    case Damage::Missing:
      fs::remove(path);
      return;
    case Damage::Empty:
      bytes.clear();
      break;
    case Damage::Short:
      // Keeps 1 to 16 bytes, never more than the file had.
      bytes.resize(std::min<size_t>(bytes.size(), 1 + random.Below(16)));
      break;
    case Damage::Half:
      bytes.resize(bytes.size() / 2);
      break;
    case Damage::Header:
      for (size_t i = 0; i < std::min<size_t>(bytes.size(), 64); ++i)
        bytes[i] = random.Chance(0.5) ? '\xff' : '\x7f';
      break;
    case Damage::FewBytes:  // where one bad offset among good ones hides best
      for (size_t i = 1 + random.Below(3); i > 0 && !bytes.empty(); --i) {
        // XOR with 1 to 255 always changes the byte, for 1 to 3 picks; one position can be picked
        // twice.
        bytes[random.Below(bytes.size())] ^= static_cast<char>(1 + random.Below(255));
      }
      break;
    case Damage::Scattered:
      for (size_t i = 0; i < 200 && !bytes.empty(); ++i)
        bytes[random.Below(bytes.size())] = static_cast<char>(random.Below(256));
      break;
  }
  tavrini::test::WriteFile(path, bytes);
}

// Damaged one at a time, each in a fresh copy.
const char* const kDictFiles[] = {"py.s.dat", "py.s.idx", "py.u.v1.idx", "wb.idx", "wb.dat", "lx.dat"};
// FewBytes is left out here; only the full-dictionary test uses it.
const Damage kDamages[] = {Damage::Missing, Damage::Empty,  Damage::Short,
                           Damage::Half,    Damage::Header, Damage::Scattered};

TEST_F(RobustnessTest, DamagedSmallDictionaryFiles) {
  // The seed also names the folders, so each of the 6 × 6 = 36 cases, seeds 100 to 135, gets fresh
  // folders.
  uint32_t seed = 100;
  for (const char* file : kDictFiles) {
    for (Damage damage : kDamages) {
      SCOPED_TRACE(std::string(file) + " damage " + std::to_string(static_cast<int>(damage)));
      const std::string name = "dict" + std::to_string(seed);
      facadetest::WriteSmallDictionaries(m_dir.path() / name);
      Random random(seed);
      DamageFile(m_dir.path() / name / file, damage, random);
      fs::create_directories(m_dir.path() / ("user" + std::to_string(seed)) / "MB");
      RunSessions(Folder(name), Folder("user" + std::to_string(seed)), {seed}, 150);
      if (HasFailure()) return;
      ++seed;
    }
  }
}

TEST_F(RobustnessTest, DamagedFullDictionaryFiles) {
  if (tavrini::test::FullDictDir().empty()) GTEST_SKIP() << "the full dictionaries are not built";
  uint32_t seed = 200;
  // Five files times two kinds of damage gives 10 cases, seeds 200 to 209.
  for (const char* file : {"py.s.idx", "py.u.v1.idx", "wb.idx", "lx.dat", "yy.idx"}) {
    for (Damage damage : {Damage::Half, Damage::FewBytes}) {
      SCOPED_TRACE(std::string(file) + " damage " + std::to_string(static_cast<int>(damage)));
      const std::string name = "dict" + std::to_string(seed);
      ASSERT_TRUE(CopyFullDictionaries(name));
      Random random(seed);
      DamageFile(m_dir.path() / name / file, damage, random);
      fs::create_directories(m_dir.path() / ("user" + std::to_string(seed)) / "MB");
      RunSessions(Folder(name), Folder("user" + std::to_string(seed)), {seed}, 80);
      if (HasFailure()) return;
      // Removing each damaged copy keeps only one full copy on disk at a time.
      fs::remove_all(m_dir.path() / name);
      ++seed;
    }
  }
}

TEST_F(RobustnessTest, SpoiledRowsInTheUserDatabase) {
  facadetest::WriteSmallDictionaries(m_dir.path() / "dict");
  // Each seed gets its own user folder, so spoiled data does not carry over between seeds.
  for (uint32_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SessionOnSpoiledRows(Folder("dict"), "user" + std::to_string(seed), seed);
    if (HasFailure()) return;
  }
}

TEST_F(RobustnessTest, SpoiledRowsInTheUserDatabaseOnFullDictionaries) {
  if (!CopyFullDictionaries("dict")) GTEST_SKIP() << "the full dictionaries are not built";
  SessionOnSpoiledRows(Folder("dict"), "user", 21);
}

// Each case prepares its paths under the test's folder, then runs one 200-step session, on seeds
// 300 to 307.
TEST_F(RobustnessTest, MissingOrDamagedFolders) {
  facadetest::WriteSmallDictionaries(m_dir.path() / "dict");
  const fs::path root = m_dir.path();
  struct Case {
    const char* name;
    std::string dict;
    std::string user;
    // A plain function pointer; the captureless lambdas below convert to it.
    void (*prepare)(const fs::path& root);
  };
  const Case cases[] = {
      {"no dictionary folder", Folder("nodict"), Folder("u1"),
       [](const fs::path& r) { fs::create_directories(r / "u1" / "MB"); }},
      {"empty dictionary folder", Folder("emptydict"), Folder("u2"),
       [](const fs::path& r) {
         fs::create_directories(r / "emptydict");
         fs::create_directories(r / "u2" / "MB");
       }},
      {"no user folder", Folder("dict"), Folder("nouser"), [](const fs::path&) {}},
      {"user folder without MB", Folder("dict"), Folder("u3"),
       [](const fs::path& r) { fs::create_directories(r / "u3"); }},
      {"MB is a file", Folder("dict"), Folder("u4"),
       [](const fs::path& r) {
         fs::create_directories(r / "u4");
         tavrini::test::WriteFile(r / "u4" / "MB", "not a folder");
       }},
      {"database is not one", Folder("dict"), Folder("u5"),
       [](const fs::path& r) {
         fs::create_directories(r / "u5" / "MB");
         // Three thousand copies of one byte where the database file should be.
         tavrini::test::WriteFile(r / "u5" / "MB" / "UserData.db", std::string(3000, '\x5a'));
       }},
      {"database is a folder", Folder("dict"), Folder("u6"),
       [](const fs::path& r) { fs::create_directories(r / "u6" / "MB" / "UserData.db"); }},
      {"database cut short", Folder("dict"), Folder("u7"),
       [](const fs::path& r) {
         fs::create_directories(r / "u7" / "MB");
         // The 16-byte SQLite header string plus 84 zero bytes makes a bare 100-byte file header
         // with no pages after it.
         tavrini::test::WriteFile(r / "u7" / "MB" / "UserData.db",
                                  std::string("SQLite format 3\0", 16) + std::string(84, '\0'));
       }},
  };
  uint32_t seed = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(root);
    RunSessions(c.dict, c.user, {seed++}, 200);
    if (HasFailure()) return;
  }
}

}  // namespace
