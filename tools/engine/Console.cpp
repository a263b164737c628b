// Command parsing and output of the engine console.
#include "tools/engine/Console.h"

#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

#include "engine/base/SolSingleton.h"
#include "engine/digittrie/DoubleTire.h"
#include "engine/facade/LexiconWrapper.h"
#include "engine/pinyin/PinYinManager.h"

namespace tavrini::console {

namespace {

constexpr long kMaxCandidates = 180;
// The keyboard ignores digits past this length of the nine-key code.
constexpr size_t kMaxNineKeyCode = 41;

std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool IsCode(const std::string& code, bool digits) {
  if (code.empty()) return false;
  for (char c : code) {
    const bool ok = digits ? (c >= '2' && c <= '9') : ((c >= 'a' && c <= 'z') || c == '\'');
    if (!ok) return false;
  }
  return true;
}

void Error(std::ostream& out, const std::string& message) {
  out << "error\t" << message << '\n';
}

// The digit trie reports every expansion on standard output; the console's
// output is its answers only.
void SilenceDigitTrie() {
  if (CPinYinManager* manager = SolSingleton<CPinYinManager>::Peek()) {
    if (DoubleTire* trie = manager->GetDoubleTire()) trie->SetDiagnosticStream(nullptr);
  }
}

}  // namespace

int InputMethodOf(const std::string& name) {
  if (name == "py26") return 1;
  if (name == "py9") return 2;
  if (name == "wb26") return 3;
  return 0;
}

const char* Console::Help() {
  return "commands, one per line:\n"
         "  type CODE                 query a whole code (digits 2-9 on py9, letters otherwise)\n"
         "  pick N                    choose candidate N (from 0) of the last list\n"
         "  method py9|py26|wb26      switch the input method\n"
         "  traditional on|off        traditional or simplified characters\n"
         "  reset                     drop the composition\n"
         "  contacts NAME1,NAME2,...  replace the contact names\n"
         "  help                      this text\n";
}

Console::Console(const Options& options) : m_options(options) {
  CLexiconWrapper::initDBSystem(options.dictFolder, options.userFolder);
  SilenceDigitTrie();
  CLexiconWrapper::setCharacterSet(options.traditional ? 2 : 1);
  CLexiconWrapper::setMaxCandSize(kMaxCandidates);
  const int method = InputMethodOf(options.method);
  m_model.SetInputMethod(method != 0 ? method : 1);
}

Console::~Console() {
  CLexiconWrapper::release();
}

void Console::PrintWords(const char* tag, const std::vector<std::string>& words, std::ostream& out) const {
  out << tag;
  for (size_t i = 0; i < words.size() && i < m_options.maxShown; ++i) out << '\t' << words[i];
  out << '\n';
}

void Console::PrintCandidates(const std::vector<std::string>& words, std::ostream& out) {
  m_list = words;
  m_listKind = words.empty() ? ListKind::None : ListKind::Candidates;
  PrintWords("cands", words, out);
  if (!m_model.IsPinYin()) return;
  out << "split\t" << m_model.Split() << '\n';
  if (m_model.CurrentPad() == Pad::NineKey) {
    out << "readings";
    for (const std::string& reading : m_model.Readings()) out << '\t' << reading;
    out << '\n';
  }
}

void Console::DoType(const std::string& code, std::ostream& out) {
  const bool nineKey = m_model.CurrentPad() == Pad::NineKey;
  if (!IsCode(code, nineKey)) {
    Error(out, nineKey ? "type needs digits 2-9 on py9" : "type needs lower-case letters");
    return;
  }
  PrintCandidates(m_model.Type(nineKey ? code.substr(0, kMaxNineKeyCode) : code), out);
}

void Console::DoPick(const std::string& argument, std::ostream& out) {
  size_t index = 0;
  const auto [end, ec] = std::from_chars(argument.data(), argument.data() + argument.size(), index);
  if (argument.empty() || ec != std::errc() || end != argument.data() + argument.size()) {
    Error(out, "pick needs a candidate number");
    return;
  }
  if (m_listKind == ListKind::None) {
    Error(out, "no candidates to pick from");
    return;
  }
  if (index >= m_list.size()) {
    Error(out, "no candidate " + argument + " (the list holds " + std::to_string(m_list.size()) + ")");
    return;
  }
  const std::string word = m_list[index];
  if (m_listKind == ListKind::Association) {
    // An association word goes straight to the text; nothing is learned.
    out << "commit\t" << word << '\n';
    m_list = CLexiconWrapper::getThinkVectorCandNode(word);
    m_listKind = m_list.empty() ? ListKind::None : ListKind::Association;
    PrintWords("assoc", m_list, out);
    return;
  }
  const PickResult result = m_model.Pick(word);
  if (result.committed) {
    out << "commit\t" << result.text << '\n';
    m_list = result.assoc;
    m_listKind = m_list.empty() ? ListKind::None : ListKind::Association;
    PrintWords("assoc", m_list, out);
    return;
  }
  out << "partial\t" << result.text << '\n';
  PrintCandidates(m_model.Query(), out);
}

void Console::Execute(const std::string& rawLine, std::ostream& out) {
  const std::string line = Trim(rawLine);
  if (line.empty() || line.front() == '#') return;
  const size_t space = line.find_first_of(" \t");
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : Trim(line.substr(space));

  if (command == "type") {
    DoType(argument, out);
  } else if (command == "pick") {
    DoPick(argument, out);
  } else if (command == "method") {
    const int method = InputMethodOf(argument);
    if (method == 0) {
      Error(out, "method needs py9, py26 or wb26");
      return;
    }
    m_model.SetInputMethod(method);
    m_list.clear();
    m_listKind = ListKind::None;
  } else if (command == "traditional") {
    if (argument != "on" && argument != "off") {
      Error(out, "traditional needs on or off");
      return;
    }
    CLexiconWrapper::setCharacterSet(argument == "on" ? 2 : 1);
  } else if (command == "reset") {
    m_model.Reset();
    m_list.clear();
    m_listKind = ListKind::None;
  } else if (command == "contacts") {
    std::vector<std::string> names;
    std::stringstream stream(argument);
    for (std::string name; std::getline(stream, name, ',');) {
      name = Trim(name);
      if (!name.empty()) names.push_back(name);
    }
    CLexiconWrapper::clearPhoneBook();
    CLexiconWrapper::doImportPhoneBook(names);
  } else if (command == "help") {
    out << Help();
  } else {
    Error(out, "unknown command \"" + command + "\" (try help)");
  }
}

void Console::Run(std::istream& in, std::ostream& out, bool prompt) {
  std::string line;
  for (;;) {
    if (prompt) out << "> " << std::flush;
    if (!std::getline(in, line)) break;
    Execute(line, out);
    out.flush();
  }
}

}  // namespace tavrini::console
