/*
 * Reads the single-character table into memory and indexes it several ways; the file's lines each
 * hold a syllable, a tab and the syllable's characters, and end in CR LF. m_vLists owns each
 * syllable's character list. The list is found by its pinyin text in m_mPinYin and by its
 * initial/final pair in m_vPairRows, and its first character is the pair's default in
 * m_vDefaultRows. m_vWordIndex maps packed character bytes back to a character's entry. Init
 * clears everything, then runs LoadPY, which reads the lines, may repair the file, seals the word
 * index and adds bare i, u and v entries, and then LoadSM, which sets each initial's default under
 * final 100.
 */
#include "engine/pinyin/SingleWordManager.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include "engine/base/BaseTable.h"
#include "engine/base/CommonUtil.h"
#include "engine/base/SolSingleton.h"
#include "engine/base/Utf8.h"
#include "engine/pinyin/PinYinManager.h"
#include "engine/pinyin/PinYinTables.h"

// Keeps only the low byte of each index, so 258 and 2 give the same byte. Initial 3 with final 101
// gives the bytes 3 and 101.
std::string MakeIndexPair(uint32_t initialIndex, uint32_t finalIndex) {
  std::string pair;
  pair.push_back(static_cast<char>(initialIndex & 0xff));
  pair.push_back(static_cast<char>(finalIndex & 0xff));
  return pair;
}

namespace {

// A pinyin of the table is lowercase letters only, six at most.
bool IsPinYinText(const std::string& text) {
  // Up to six lowercase letters, the longest syllable in the tables.
  if (text.empty() || text.size() > 6) return false;
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

CSingleWordManager::CSingleWordManager() = default;
CSingleWordManager::~CSingleWordManager() = default;

int CSingleWordManager::Init(const char* path) {
  // The loaders return early while m_bReady is false, so it is set before they run.
  m_bReady = true;
  ClearTable();
  m_identity = {};
  try {
    // Init returns 1 even when loading fails. A read failure is reported inside ReadTable, and
    // running out of memory is reported below.
    LoadPY(path);
    LoadSM();
  } catch (const std::bad_alloc&) {
    // The only dictionary read onto the heap: a start short of memory runs
    // without it, and a half-read table would answer wrongly.
    ClearTable();
    NoteUnloadedDictionary(path ? path : "", ENOMEM);
  }
  return 1;
}

void CSingleWordManager::ClearTable() {
  // No candidate points into the lists (a candidate keeps its own texts), and
  // a walk holds them only while it runs: a table read again (a newer set
  // installed) lets the old one go at once.
  m_vLists.clear();
  m_mPinYin.clear();
  m_vPairRows.clear();
  m_vDefaultRows.clear();
  m_vWordIndex.clear();
}

bool CSingleWordManager::ReadTable(const char* path, std::string& bytes,
                                   tavrini::os::FileIdentity* identity) {
  int64_t size = 0;
  bool refused = false;
  const int descriptor = OpenDictionaryFile(path, false, size, &refused);
  // errno is captured right after the open, before later calls can change it. A refused open is
  // reported with reason 0.
  const int reason = refused ? 0 : errno;
  // The identity is recorded even when the open fails, taken from the descriptor when there is one
  // and from the path otherwise, so IsTableAt compares against the last attempt.
  if (identity != nullptr)
    *identity = descriptor >= 0 ? tavrini::os::FileIdentity::OfDescriptor(descriptor)
                                : tavrini::os::FileIdentity::AtPath(path);
  if (descriptor < 0) {
    NoteUnloadedDictionary(path, reason);
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t read = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
    // An interrupted read is retried. End of file or an error stops early, and the buffer is
    // trimmed to what arrived, so a file that shrank after being measured still loads its prefix.
    if (read < 0 && errno == EINTR) continue;
    if (read <= 0) break;
    filled += static_cast<size_t>(read);
  }
  close(descriptor);
  bytes.resize(filled);
  return true;
}

int CSingleWordManager::LoadPY(const char* path) {
  if (!m_bReady) return 0;
  const std::string file = path ? path : "";
  std::string bytes;
  // A missing, unreadable or empty file returns 0 before the word index is sealed or any i, u or v
  // entry is added.
  if (!ReadTable(file.c_str(), bytes, &m_identity) || bytes.empty()) return 0;
  // An empty string means every line loaded. Otherwise the string describes the first problem
  // found.
  const std::string problem = LoadLines(bytes);
  // A table damaged in place: installed again when the repair hook can, and
  // read again then. It holds no counts, so nothing learned is lost.
  if (!problem.empty() && RepairDictionary(file, problem, false) &&
      ReadTable(file.c_str(), bytes, &m_identity)) {
    // The repaired file replaces everything read from the damaged one. Any problem found in the
    // second read is not checked, and whatever loaded from it is kept.
    ClearTable();
    LoadLines(bytes);
  }
  SealWordIndex();
  LoadIUV("i");
  LoadIUV("u");
  LoadIUV("v");
  return 1;
}

std::string CSingleWordManager::LoadLines(const std::string& bytes) {
  // The table holds about one character per three bytes.
  m_vWordIndex.reserve(m_vWordIndex.size() + bytes.size() / 3);
  // Only CR LF ends a line; whatever follows the last one is not a line.
  size_t start = 0;
  size_t loaded = 0;
  size_t refused = 0;
  for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
    (LoadLine(bytes.data() + start, end - start) ? loaded : refused) += 1;
    start = end + 2;
  }
  // The first matching case decides the message: no good line at all; then a count of refused
  // lines; then bytes left after the last CR LF. One good line followed by "xx" gives "a last line
  // cut short".
  if (loaded == 0) return "no line of a syllable and its characters";
  if (refused > 0) return std::to_string(refused) + " lines that are no syllable and characters";
  if (start != bytes.size()) return "a last line cut short";
  return {};
}

bool CSingleWordManager::IsTableAt(const std::string& path) const {
  // True only when the file now at `path` has the identity recorded by the last ReadTable.
  return tavrini::os::FileIdentity::AtPath(path) == m_identity;
}

bool CSingleWordManager::PackWord(const char* bytes, size_t length, uint64_t& key) {
  // Characters longer than four bytes cannot be packed, and are left out of the word index.
  if (length == 0 || length > 4) return false;
  uint64_t packed = 0;
  for (size_t i = 0; i < 4; ++i) {
    // The bytes go big-endian into the top four bytes of a 40-bit value, padded with zeros, and
    // the length takes the low byte. The bytes C3 A9 give 0xC3A9000002. Because the length is
    // included, a text stays apart from the same bytes followed by a NUL.
    packed = (packed << 8) | (i < length ? static_cast<unsigned char>(bytes[i]) : 0u);
  }
  key = (packed << 8) | length;
  return true;
}

bool CSingleWordManager::LoadLine(const char* line, size_t length) {
  const auto* tabAt = static_cast<const char*>(std::memchr(line, '\t', length));
  // A line without a tab is refused.
  if (tabAt == nullptr) return false;
  const size_t tab = static_cast<size_t>(tabAt - line);
  const std::string pinyin(line, tab);
  const char* text = line + tab + 1;
  const size_t rest = length - tab - 1;
  const auto* nulAt = static_cast<const char*>(std::memchr(text, '\0', rest));
  // The characters end at the first NUL, or at the end of the line when there is none.
  const std::string characters(text, nulAt ? static_cast<size_t>(nulAt - text) : rest);
  // A line must name a syllable of the model: its index pair keys the list.
  const CSinglePYInfo* syllable =
      IsPinYinText(pinyin) ? SolSingleton<CPinYinManager>::Singleton()->GetSinglePYInfo(pinyin.c_str())
                           : nullptr;
  // A line is refused when its pinyin is not lowercase text of at most six letters, is unknown to
  // CPinYinManager, or has characters that are not valid UTF-8.
  if (syllable == nullptr || !IsValidUtf8(characters)) return false;

  // The list is added before the pair checks, but an earlier line with the same pair keeps the
  // pair and its default, since both inserts fill only empty cells.
  CPinYinWordList* list = AddList(pinyin, characters);
  InsertIndex(syllable->GetSMIndex(), syllable->GetYMIndex(), list);
  CSingleWordInfo* first = list->GetSingleWordInfoOfIndex(0);
  if (first != nullptr) InsertDefault(syllable->GetSMIndex(), syllable->GetYMIndex(), first);
  // Each character of four bytes or fewer is added unsorted. Lookups by key are valid only after
  // SealWordIndex.
  for (uint32_t i = 0; i < list->GetCount(); ++i) {
    CSingleWordInfo* word = list->GetSingleWordInfoOfIndex(i);
    uint64_t key = 0;
    if (PackWord(word->GetWordString().data(), word->GetWordString().size(), key)) {
      m_vWordIndex.emplace_back(key, word);
    }
  }
  return true;
}

void CSingleWordManager::SealWordIndex() {
  // Stable, so that of equal characters the earliest line comes first and stays.
  std::stable_sort(m_vWordIndex.begin(), m_vWordIndex.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // std::unique keeps the first of each run of equal keys, which the stable sort left as the one
  // from the earliest line.
  m_vWordIndex.erase(std::unique(m_vWordIndex.begin(), m_vWordIndex.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     m_vWordIndex.end());
  m_vWordIndex.shrink_to_fit();
}

CPinYinWordList* CSingleWordManager::AddList(const std::string& pinyin, const std::string& characters) {
  auto list = std::make_unique<CPinYinWordList>();
  list->Init(characters);
  list->SetPinYin(pinyin.c_str());
  CPinYinWordList* raw = list.get();
  // The unique_ptr owns the list. Moving the pointer into the vector does not move the list
  // itself, so the raw pointer stored in the maps stays valid until ClearTable.
  m_vLists.push_back(std::move(list));
  // emplace leaves an earlier list with the same pinyin in place.
  m_mPinYin.emplace(pinyin, raw);
  return raw;
}

namespace {

template <typename T>
T*& PairCell(std::vector<std::array<T*, 256>>& rows, uint32_t initialIndex, uint32_t finalIndex) {
  // Rows are added on demand up to the initial's row. The added arrays come value-initialized, so
  // all their cells start null.
  const uint32_t row = initialIndex & 0xff;
  if (rows.size() <= row) rows.resize(row + 1u);
  return rows[row][finalIndex & 0xff];
}

template <typename T>
T* FindPair(const std::vector<std::array<T*, 256>>& rows, const std::string& pair) {
  // Anything but exactly two bytes, or a row never added, finds nothing.
  if (pair.size() != 2) return nullptr;
  const auto row = static_cast<unsigned char>(pair[0]);
  return row < rows.size() ? rows[row][static_cast<unsigned char>(pair[1])] : nullptr;
}

}  // namespace

void CSingleWordManager::InsertIndex(uint32_t initialIndex, uint32_t finalIndex, CPinYinWordList* list) {
  CPinYinWordList*& cell = PairCell(m_vPairRows, initialIndex, finalIndex);
  // The first list stored for a pair wins; later ones are ignored.
  if (cell == nullptr) cell = list;
}

void CSingleWordManager::InsertDefault(uint32_t initialIndex, uint32_t finalIndex, CSingleWordInfo* word) {
  CSingleWordInfo*& cell = PairCell(m_vDefaultRows, initialIndex, finalIndex);
  // The same first-wins rule holds for defaults.
  if (cell == nullptr) cell = word;
}

void CSingleWordManager::LoadIUV(const char* letter) {
  if (!m_bReady || letter == nullptr) return;
  const int initial = FindInitialIndex(letter);
  if (initial == 0) return;
  const auto initialIndex = static_cast<uint32_t>(initial);
  // A letter that already has its own line, or whose pair with final 101 is taken, keeps what it
  // has. Otherwise it gets a list whose only text is the letter itself.
  if (m_mPinYin.count(letter) != 0 || GetPinYinWordListOfPair(initialIndex, 101) != nullptr) return;
  CPinYinWordList* list = AddList(letter, letter);
  InsertIndex(initialIndex, 101, list);
  CSingleWordInfo* first = list->GetSingleWordInfoOfIndex(0);
  if (first != nullptr) InsertDefault(initialIndex, 101, first);
}

void CSingleWordManager::LoadSM() {
  if (!m_bReady) return;
  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  for (size_t row = 0; row < kInitialCount; ++row) {
    // gl_vSM is read from index 1, so row 0 here pairs gl_vSM[1] with gl_vSMMatchPinYin[0].
    const CSingleSMInfo* initial = manager->GetSingleSMInfo(gl_vSM[row + 1]);
    if (initial == nullptr) continue;
    const auto it = m_mPinYin.find(gl_vSMMatchPinYin[row]);
    CSingleWordInfo* first = it != m_mPinYin.end() ? it->second->GetSingleWordInfoOfIndex(0) : nullptr;
    // Each initial's default sits under final 100 and is the first character of its default
    // syllable. An initial is skipped when the manager does not know it or when its default
    // syllable has no line.
    if (first != nullptr) InsertDefault(initial->GetSMIndex(), 100, first);
  }
}

CPinYinWordList* CSingleWordManager::GetPinYinWordListOfIndex(const std::string& indexPair) const {
  return FindPair(m_vPairRows, indexPair);
}

CSingleWordInfo* CSingleWordManager::GetSingleWordInfoOfIndex(const std::string& indexPair) const {
  return FindPair(m_vDefaultRows, indexPair);
}

std::string CSingleWordManager::GetIndexByWord(const std::string& word) const {
  if (!m_bReady || word.empty()) return {};
  // The word is split into UTF-8 characters, and each adds two bytes: a three-character word gives
  // a six-byte code.
  std::vector<std::string> characters;
  CommonUtil::CutUTF8ToSingleWord(word.c_str(), characters);
  CPinYinManager* manager = SolSingleton<CPinYinManager>::Singleton();
  std::string code;
  for (const std::string& character : characters) {
    uint64_t key = 0;
    // Any character that cannot be packed, is not in the index, has no pinyin, or has a pinyin the
    // manager does not know makes the whole result empty.
    if (!PackWord(character.data(), character.size(), key)) return {};
    const auto it = std::lower_bound(m_vWordIndex.begin(), m_vWordIndex.end(), key,
                                     [](const auto& entry, uint64_t k) { return entry.first < k; });
    if (it == m_vWordIndex.end() || it->first != key) return {};
    const auto* pinyins = it->second->GetVectorPinYinList();
    if (pinyins == nullptr || pinyins->empty()) return {};
    // Only the character's first listed pinyin is used.
    const CSinglePYInfo* syllable = manager->GetSinglePYInfo(pinyins->front().c_str());
    if (syllable == nullptr) return {};
    code += MakeIndexPair(syllable->GetSMIndex(), syllable->GetYMIndex());
  }
  return code;
}
