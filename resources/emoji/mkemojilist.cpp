// Writes the symbol panel's "EmojisList" property list: for each of the 22
// category titles an array of strings. Our own curated lists fill the
// punctuation, emoticon, pinyin, mail, web, phone, time, maths, numbering
// and shape categories; the rest come from the system's data: emoji from
// Unicode's emoji-test.txt, radicals from CJKRadicals.txt, number forms from
// rime's symbols.yaml, and alphabets from their Unicode blocks. A symbol
// that no installed font draws (the data name characters far beyond what the
// fonts hold) is left out, so that no cell shows a box of hex digits; the
// fonts are the ones the keyboard draws with, through its fontconfig file.
//
// Usage: tavrini-emojilist OUT.plist curated.txt emoji-test.txt CJKRadicals.txt symbols.yaml
#include <cstdint>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "platform/ui/Font.h"

namespace {

using List = std::vector<std::string>;

std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string trim(const std::string& s) {
  auto begin = s.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  auto end = s.find_last_not_of(" \t\r\n");
  return s.substr(begin, end - begin + 1);
}

bool openOrComplain(std::ifstream& in, const std::string& path) {
  in.open(path);
  if (!in) std::cerr << "tavrini-emojilist: cannot read " << path << "\n";
  return static_cast<bool>(in);
}

// The entries of one line of the curated file, separated by spaces. An entry
// between double quotes is taken whole, spaces and all, so that a face such
// as "m(_ _)m" is one cell and one insertion; it ends at the first quote
// that a space or the line's end follows. A lone '"' is the quotation mark
// itself. Returns what is wrong with the line, or nothing.
std::string splitEntries(const std::string& line, List& entries) {
  auto endsEntry = [&](std::size_t i) { return i >= line.size() || line[i] == ' ' || line[i] == '\t'; };
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t", at)) != std::string::npos) {
    if (line[at] == '"' && !endsEntry(at + 1)) {
      std::size_t close = at;
      do {
        close = line.find('"', close + 1);
      } while (close != std::string::npos && !endsEntry(close + 1));
      if (close == std::string::npos) return "a quoted entry is not closed";
      if (close == at + 1) return "a quoted entry is empty";
      entries.push_back(line.substr(at + 1, close - at - 1));
      at = close + 1;
      continue;
    }
    std::size_t end = line.find_first_of(" \t", at);
    entries.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
  return {};
}

// "[title]" sections of entries, as splitEntries reads them.
bool readCurated(const std::string& path, std::map<std::string, List>& lists) {
  std::ifstream in;
  if (!openOrComplain(in, path)) return false;
  std::string line, current;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      current = line.substr(1, line.size() - 2);
      lists[current];
      continue;
    }
    if (current.empty()) continue;
    if (std::string wrong = splitEntries(line, lists[current]); !wrong.empty()) {
      std::cerr << "tavrini-emojilist: " << path << ":" << number << ": " << wrong << "\n";
      return false;
    }
  }
  return true;
}

// Fully-qualified emoji without skin-tone variants, by group and by subgroup.
struct EmojiData {
  std::map<std::string, List> groups;
  std::map<std::string, List> subgroups;
};

bool readEmoji(const std::string& path, EmojiData& data) {
  std::ifstream in;
  if (!openOrComplain(in, path)) return false;
  std::string line, group, subgroup;
  while (std::getline(in, line)) {
    if (line.rfind("# group: ", 0) == 0) {
      group = trim(line.substr(9));
      continue;
    }
    if (line.rfind("# subgroup: ", 0) == 0) {
      subgroup = trim(line.substr(12));
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    auto semicolon = line.find(';');
    if (semicolon == std::string::npos || line.find("fully-qualified", semicolon) == std::string::npos)
      continue;
    std::istringstream codes(line.substr(0, semicolon));
    std::string code, text;
    bool skinTone = false;
    while (codes >> code) {
      char32_t c = static_cast<char32_t>(std::stoul(code, nullptr, 16));
      if (c >= 0x1F3FB && c <= 0x1F3FF) skinTone = true;
      text += utf8(c);
    }
    if (skinTone || text.empty()) continue;
    data.groups[group].push_back(text);
    data.subgroups[subgroup].push_back(text);
  }
  return true;
}

// The unified ideograph of each radical, once each, in radical order.
bool readRadicals(const std::string& path, List& radicals) {
  std::ifstream in;
  if (!openOrComplain(in, path)) return false;
  std::set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    auto last = line.rfind(';');
    if (last == std::string::npos) continue;
    std::string code = trim(line.substr(last + 1));
    if (code.empty()) continue;
    std::string text = utf8(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
    if (seen.insert(text).second) radicals.push_back(text);
  }
  return true;
}

// The "'/key': [ a, b, c ]" lists of rime's symbol table.
bool readSymbols(const std::string& path, std::map<std::string, List>& tables) {
  std::ifstream in;
  if (!openOrComplain(in, path)) return false;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    if (t.size() < 4 || t[0] != '\'' || t[1] != '/') continue;
    auto keyEnd = t.find('\'', 1);
    auto open = t.find('[', keyEnd);
    auto close = t.rfind(']');
    if (keyEnd == std::string::npos || open == std::string::npos || close == std::string::npos ||
        close < open)
      continue;
    List entries;
    std::stringstream body(t.substr(open + 1, close - open - 1));
    std::string entry;
    while (std::getline(body, entry, ',')) {
      entry = trim(entry);
      if (entry.size() >= 2 && entry.front() == '\'' && entry.back() == '\'')
        entry = entry.substr(1, entry.size() - 2);
      if (!entry.empty()) entries.push_back(entry);
    }
    tables[t.substr(1, keyEnd - 1)] = entries;
  }
  return true;
}

List range(char32_t first, char32_t last, std::set<char32_t> skip = {}) {
  List out;
  for (char32_t c = first; c <= last; ++c)
    if (!skip.count(c)) out.push_back(utf8(c));
  return out;
}

void append(List& to, const List& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// Takes out of `list` the entries that the grid cells' font, with its
// fallbacks, cannot draw whole, and adds them to `left` after the title.
void leaveOutUndrawn(const std::string& title, List& list, std::string& left) {
  const tavrini::ui::Font font = tavrini::ui::Font::systemFont(17);
  List drawn;
  for (auto& entry : list) {
    if (font.missingGlyphs(entry) == 0) {
      drawn.push_back(std::move(entry));
    } else {
      left += " " + title + " " + entry;
    }
  }
  list = std::move(drawn);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr
        << "usage: tavrini-emojilist OUT.plist curated.txt emoji-test.txt CJKRadicals.txt symbols.yaml\n";
    return 2;
  }
  std::map<std::string, List> curated;
  EmojiData emoji;
  List radicals;
  std::map<std::string, List> symbols;
  if (!readCurated(argv[2], curated) || !readEmoji(argv[3], emoji) || !readRadicals(argv[4], radicals) ||
      !readSymbols(argv[5], symbols))
    return 1;

  std::map<std::string, List> lists = curated;
  // The "^_^" key opens 表情: the colour faces and the hand gestures belong
  // beside the text faces there, not among the animals and food of 对象.
  append(lists["表情"], emoji.groups["Smileys & Emotion"]);
  for (const char* hands :
       {"hand-fingers-open", "hand-fingers-partial", "hand-single-finger", "hand-fingers-closed", "hands"})
    append(lists["表情"], emoji.subgroups[hands]);
  append(lists["对象"], emoji.groups["Animals & Nature"]);
  append(lists["对象"], emoji.groups["Food & Drink"]);
  append(lists["对象"], emoji.groups["Activities"]);
  append(lists["对象"], emoji.groups["Objects"]);
  append(lists["地方"], emoji.groups["Travel & Places"]);
  append(lists["数字"], emoji.subgroups["keycap"]);
  for (int digit = 0; digit <= 10; ++digit) {
    // Appended rather than "/" + std::to_string(digit), whose inlined insert
    // GCC 12 takes at -O3 for an overlapping copy (a false -Wrestrict).
    std::string name = "/";
    name += std::to_string(digit);
    append(lists["数字"], symbols[name]);
  }
  lists["注音"] = range(0x3105, 0x3129);
  lists["部首"] = radicals;
  lists["希腊"] = range(0x0391, 0x03A9, {0x03A2});
  append(lists["希腊"], range(0x03B1, 0x03C9));
  lists["拉丁"] = range('A', 'Z');
  append(lists["拉丁"], range('a', 'z'));
  append(lists["拉丁"], range(0x00C0, 0x00FF, {0x00D7, 0x00F7}));
  lists["俄语"] = range(0x0410, 0x042F);
  lists["俄语"].insert(lists["俄语"].begin() + 6, utf8(0x0401));
  append(lists["俄语"], range(0x0430, 0x044F));
  lists["俄语"].insert(lists["俄语"].begin() + 39, utf8(0x0451));
  lists["平假名"] = range(0x3041, 0x3096);
  lists["片假名"] = range(0x30A1, 0x30FA);

  static const char* const kTitles[] = {"常用", "中文", "英文", "表情", "对象",   "数字",  "地方", "邮件",
                                        "网络", "电话", "时间", "图形", "数学",   "序号",  "拼音", "注音",
                                        "部首", "希腊", "拉丁", "俄语", "平假名", "片假名"};
  tavrini::platform::PlistValue::Dictionary root;
  std::string left;
  for (const char* title : kTitles) {
    List& list = lists[title];
    leaveOutUndrawn(title, list, left);
    if (list.empty()) {
      std::cerr << "tavrini-emojilist: the category " << title << " came out empty\n";
      return 1;
    }
    tavrini::platform::PlistValue::Array array(list.begin(), list.end());
    root[title] = std::move(array);
  }
  std::string error;
  if (!tavrini::platform::WritePropertyList(argv[1], tavrini::platform::PlistValue(root),
                                            tavrini::platform::PlistFormat::Xml, error)) {
    std::cerr << "tavrini-emojilist: " << error << "\n";
    return 1;
  }
  if (!left.empty())
    std::cout << "tavrini-emojilist: left out, as no installed font draws them:" << left << "\n";
  return 0;
}
