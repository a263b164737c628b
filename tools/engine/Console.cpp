// Command parsing and output of the engine console. The console takes the
// controller's part: it feeds keys, list choices, picks and backspaces to the
// model and prints what the model answers.
#include "tools/engine/Console.h"

#include <algorithm>
#include <charconv>
#include <ostream>
#include <sstream>

#include "engine/facade/DBTableQuery.h"

namespace tavrini::console {

namespace {

using keyboard::IMEModel;
using keyboard::InputMethod;

// A whitespace-only line gives an empty string. For example, "  pick 2\r" becomes "pick 2".
std::string Trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

// With digits, only 2-9 pass, as on the nine-key pad; otherwise lower-case letters and the
// apostrophe pass. An empty code is refused.
bool IsCode(const std::string& code, bool digits) {
  if (code.empty()) return false;
  for (char c : code) {
    const bool ok = digits ? (c >= '2' && c <= '9') : ((c >= 'a' && c <= 'z') || c == '\'');
    if (!ok) return false;
  }
  return true;
}

// Concatenates the words with no separator, as the composed text reads.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word;
  return text;
}

}  // namespace

// The constructor maps an unknown name to PY_26 through fromRaw(...).value_or, while the method
// command refuses the 0.
int InputMethodOf(const std::string& name) {
  if (name == "py26") return keyboard::toRaw(InputMethod::PY_26);
  if (name == "py9") return keyboard::toRaw(InputMethod::PY_9G);
  if (name == "wb26") return keyboard::toRaw(InputMethod::WB_26);
  return 0;
}

const char* Console::Help() {
  return "commands, one per line (or as arguments, with \";\" between them):\n"
         "  type CODE                 query a whole code (digits 2-9 on py9, letters otherwise)\n"
         "  pick N                    choose candidate N (from 0) of the last list\n"
         "  row TEXT                  choose the reading TEXT of the list beside the pad (py9)\n"
         "  back                      one backspace: take back the last digit, letter, reading or pick\n"
         "  method py9|py26|wb26      switch the input method\n"
         "  traditional on|off        traditional or simplified characters\n"
         "  reset                     drop the composition\n"
         "  contacts NAME1,NAME2,...  replace the contact names\n"
         "  help                      this text\n";
}

Console::Console(const Options& options) : m_options(options) {
  IMEModel::Startup startup;
  startup.documents = options.documents;
  startup.archive = options.archive;
  startup.dictFolder = options.dictFolder;
  startup.userFolder = options.userFolder;
  // The console has its own character-set option and leaves the keyboard's settings alone.
  startup.storedCharacterSet = false;
  m_model = std::make_unique<IMEModel>(startup);
  // The digit trie reports every expansion on standard output; the console's
  // output is its answers only.
  IMEModel::silenceEngineDiagnostics();
  // 2 selects traditional and 1 simplified characters, the same values the traditional command
  // passes.
  m_model->setCharacterSet(options.traditional ? 2 : 1);
  const int method = InputMethodOf(options.method);
  // SetMethod also resets, so the console starts with nothing composed.
  SetMethod(keyboard::fromRaw<InputMethod>(method).value_or(InputMethod::PY_26));
}

Console::~Console() = default;

// The nine-key pad keeps its code in t9Code and the other methods keep theirs in abcCode.
bool Console::Composing() const {
  return NineKey() ? !m_model->t9Code.empty() : !m_model->abcCode.empty();
}

// Switching drops the composition and the list, so a later pick cannot choose from the previous
// method's list.
void Console::SetMethod(InputMethod method) {
  m_method = method;
  m_model->setInputMethod(method);
  Reset();
}

// Clears both pads' state whatever the method, so that pick then reports that there is nothing to
// pick.
void Console::Reset() {
  m_model->resetT9Abc();
  m_model->reset26();
  m_model->t9tblCands.clear();
  m_model->abcThinkMode = false;
  m_list.clear();
  m_listKind = ListKind::None;
}

// Prints at most maxShown words, while m_list keeps them all, so pick may choose an index beyond
// what was printed.
void Console::PrintWords(const char* tag, const std::vector<std::string>& words, std::ostream& out) const {
  out << tag;
  for (size_t i = 0; i < words.size() && i < m_options.maxShown; ++i) out << '\t' << words[i];
  out << '\n';
}

void Console::ShowCandidates(std::ostream& out) {
  std::string split;
  if (NineKey()) {
    m_list = m_model->getT9Words();
    // The readings are kept in t9tblCands, where DoRow looks up the reading it is given.
    m_model->t9tblCands = m_model->getFirst9GPyParse();
    split = m_model->candSplit;
  } else {
    m_list = m_model->getABCWords();
    // The model shows the picked words in front of the split.
    const std::string picked = Joined(m_model->abcSPSelected);
    // Skips the picked words by byte length. For example, picked "你" (3 bytes) and abcCand "你hao"
    // give "hao"; min keeps substr in range.
    split = m_model->abcCand.substr(std::min(picked.size(), m_model->abcCand.size()));
  }
  m_listKind = m_list.empty() ? ListKind::None : ListKind::Candidates;
  // A fresh candidate list ends association mode.
  m_model->abcThinkMode = false;
  PrintWords("cands", m_list, out);
  // Wubi answers only the cands line, with no split or readings.
  if (!PinYin()) return;
  out << "split\t" << split << '\n';
  if (NineKey()) {
    out << "readings";
    for (const std::string& reading : m_model->t9tblCands) out << '\t' << reading;
    out << '\n';
  }
}

void Console::ShowAssociation(const std::vector<std::string>& words, std::ostream& out) {
  m_list = words;
  m_listKind = m_list.empty() ? ListKind::None : ListKind::Association;
  // Association mode is on only while the association list is non-empty.
  m_model->abcThinkMode = !m_list.empty();
  PrintWords("assoc", m_list, out);
}

void Console::Idle(std::ostream& out) {
  out << "idle\n";
}

void Console::Error(std::ostream& out, const std::string& message) {
  out << "error\t" << message << '\n';
  // Execute returns the negation of this flag once the command has run.
  m_failed = true;
}

void Console::DoType(const std::string& code, std::ostream& out) {
  if (!IsCode(code, NineKey())) {
    Error(out, NineKey() ? "type needs digits 2-9 on py9" : "type needs lower-case letters");
    return;
  }
  // The length limit comes from the query layer, so the console refuses codes the engine would not
  // accept.
  if (!CDBTableQuery::IsCodeAccepted("", code)) {
    Error(out, "type takes at most " + std::to_string(CDBTableQuery::kMaxCodeKeys) + " keys");
    return;
  }
  m_model->inputState = keyboard::InputState::Enter;
  if (NineKey()) {
    // type replaces the composition instead of appending to it.
    m_model->resetT9Abc();
    // Digits past the model's limit are ignored, as the pad ignores them.
    for (char digit : code) {
      if (!m_model->t9TypeDigit(std::string(1, digit))) break;
    }
  } else {
    m_model->reset26();
    m_model->abcCode = code;
  }
  ShowCandidates(out);
}

void Console::DoPick(const std::string& argument, std::ostream& out) {
  size_t index = 0;
  // from_chars takes no sign, so "-1" and "2x" fail just like an empty argument.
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
  // The word is copied because ShowAssociation replaces m_list.
  const std::string word = m_list[index];
  if (m_listKind == ListKind::Association) {
    // An association word goes straight to the text; nothing is learned.
    out << "commit\t" << word << '\n';
    ShowAssociation(m_model->getThinks(word), out);
    return;
  }
  m_model->inputState = keyboard::InputState::Sp;
  IMEModel::PickResult result;
  if (NineKey()) {
    // The pick is recorded on the model's input stack before the model resolves it.
    m_model->inputStack.push_back(IMEModel::kPickStep);
    result = m_model->getT9SpWord(word);
  } else {
    m_model->abcSP = word;
    result = m_model->getSpWord();
  }
  // An uncommitted pick covers only part of the code; the rest gets a fresh candidate list.
  if (result.committed) {
    out << "commit\t" << result.text << '\n';
    ShowAssociation(result.thinks, out);
    return;
  }
  out << "partial\t" << Joined(NineKey() ? m_model->t9SPSelected : m_model->abcSPSelected) << '\n';
  ShowCandidates(out);
}

void Console::DoRow(const std::string& reading, std::ostream& out) {
  if (!NineKey()) {
    Error(out, "row needs py9");
    return;
  }
  if (!Composing()) {
    Idle(out);
    return;
  }
  // These are the readings saved by the last ShowCandidates.
  const std::vector<std::string>& readings = m_model->t9tblCands;
  if (std::find(readings.begin(), readings.end(), reading) == readings.end()) {
    Error(out, reading.empty() ? "row needs a reading" : "no reading \"" + reading + "\" in the list");
    return;
  }
  m_model->inputState = keyboard::InputState::Select;
  m_model->t9SelectSyllable(reading);
  ShowCandidates(out);
}

void Console::DoBack(std::ostream& out) {
  if (!Composing()) {
    Idle(out);
    return;
  }
  if (NineKey()) {
    m_model->t9Back();
  } else {
    m_model->abc26Back();
  }
  // A backspace can leave part of the code, or undo a pick or reading, and still be composing.
  if (Composing()) {
    ShowCandidates(out);
    return;
  }
  // The last key is gone: the composition ends.
  Reset();
  Idle(out);
}

bool Console::Execute(const std::string& rawLine, std::ostream& out) {
  // Cleared for every command, so one error does not fail the commands after it.
  m_failed = false;
  const std::string line = Trim(rawLine);
  if (line.empty() || line.front() == '#') return true;
  // Splits at the first space or tab and trims the argument. For example, "pick   3" becomes
  // "pick" and "3".
  const size_t space = line.find_first_of(" \t");
  const std::string command = line.substr(0, space);
  const std::string argument = space == std::string::npos ? std::string() : Trim(line.substr(space));

  if (command == "type") {
    DoType(argument, out);
  } else if (command == "pick") {
    DoPick(argument, out);
  } else if (command == "row") {
    DoRow(argument, out);
  } else if (command == "back") {
    if (!argument.empty()) {
      Error(out, "back takes no argument");
      return false;
    }
    DoBack(out);
  } else if (command == "method") {
    const int method = InputMethodOf(argument);
    if (method == 0) {
      Error(out, "method needs py9, py26 or wb26");
      return false;
    }
    // method is non-zero here, so it is a value InputMethodOf built from an InputMethod.
    SetMethod(*keyboard::fromRaw<InputMethod>(method));
  } else if (command == "traditional") {
    if (argument != "on" && argument != "off") {
      Error(out, "traditional needs on or off");
      return false;
    }
    // Only the character set changes; the composition and the list stay.
    m_model->setCharacterSet(argument == "on" ? 2 : 1);
  } else if (command == "reset") {
    Reset();
  } else if (command == "contacts") {
    std::vector<std::string> names;
    std::stringstream stream(argument);
    // Names are split at commas and blank ones dropped, so "A, ,B" gives A and B. An empty
    // argument passes an empty list.
    for (std::string name; std::getline(stream, name, ',');) {
      name = Trim(name);
      if (!name.empty()) names.push_back(name);
    }
    m_model->addressToLexicon(names);
  } else if (command == "help") {
    out << Help();
  } else {
    Error(out, "unknown command \"" + command + "\" (try help)");
  }
  return !m_failed;
}

void Console::Run(const NextLine& next, std::ostream& out, const tools::Prompt& prompt) {
  std::string line;
  for (;;) {
    // The prompt comes before each read, and a flush after each answer lets a reader on a pipe see
    // it at once.
    prompt.Show(out);
    if (!next(line)) break;
    Execute(line, out);
    out.flush();
  }
}

}  // namespace tavrini::console
