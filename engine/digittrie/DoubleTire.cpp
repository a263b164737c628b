// The digit trie object: construction, the keypad map, the digit form of a
// pinyin, building the trie from the row tables and walking it.
#include "engine/digittrie/DoubleTire.h"

#include <iostream>
#include <string_view>

namespace {

// Only these eight digits have child slots; a digit minus kFirstDigit is its slot, so '2' is slot
// 0 and '9' slot 7.
constexpr char kFirstDigit = '2';
constexpr char kLastDigit = '9';

bool IsKeyDigit(char c) {
  return c >= kFirstDigit && c <= kLastDigit;
}

}  // namespace

DoubleTireNode* DoubleTireNode::Child(char digit) const {
  if (!IsKeyDigit(digit)) {
    return nullptr;
  }
  return m_pChild[digit - kFirstDigit].get();
}

const DoubleTireValue* DoubleTireNode::FirstValue() const {
  return m_nValueCount > 0 ? m_pValue[0].get() : nullptr;
}

void DoubleTireNode::Clear() {
  for (auto& value : m_pValue) {
    value.reset();
  }
  for (auto& child : m_pChild) {
    child.reset();
  }
  m_bHasValue = 0;
  m_nValueCount = 0;
}

// Every table and map starts empty and the root has no children, so lookups find nothing until the
// tables are filled and ResetTire builds the trie.
DoubleTire::DoubleTire()
    : m_pRoot(std::make_unique<DoubleTireNode>()),
      m_p9GMap(std::make_unique<std::map<char, char>>()),
      m_pNormalTable(std::make_unique<std::vector<DoubleTireRow>>()),
      m_pCorrectRL(std::make_unique<std::vector<DoubleTireRow>>()),
      m_pCorrectFH(std::make_unique<std::vector<DoubleTireRow>>()),
      m_pCorrectCHC(std::make_unique<std::vector<DoubleTireRow>>()),
      m_pCorrectSHS(std::make_unique<std::vector<DoubleTireRow>>()),
      m_pCorrectZHZ(std::make_unique<std::vector<DoubleTireRow>>()),
      m_pCorrectUanUang(std::make_unique<std::vector<DoubleTireRow>>()),
      m_p9GSplitMap(std::make_unique<std::map<std::string, std::string>>()),
      m_pDiagnostic(&std::cout) {}

DoubleTire::~DoubleTire() {
  m_pRoot.reset();
  m_p9GMap.reset();
  m_pNormalTable.reset();
  m_pCorrectRL.reset();
  m_pCorrectFH.reset();
  m_pCorrectCHC.reset();
  m_pCorrectSHS.reset();
  m_pCorrectZHZ.reset();
  m_pCorrectUanUang.reset();
  m_p9GSplitMap.reset();
}

// A letter sits on exactly one key, so each gets one entry: 's' is found in "pqrs", key index 5,
// and maps to '2' + 5 = '7'.
void DoubleTire::Init9GMap() {
  static constexpr const char* kKeyLetters[] = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    for (int key = 0; key < 8; ++key) {
      if (std::string_view(kKeyLetters[key]).find(letter) != std::string_view::npos) {
        m_p9GMap->emplace(letter, static_cast<char>(kFirstDigit + key));
      }
    }
  }
}

char DoubleTire::Get9GNumByChar(char letter) const {
  auto found = m_p9GMap->find(letter);
  return found == m_p9GMap->end() ? 0 : found->second;
}

std::string DoubleTire::Get9GCodeByPinYin(const std::string& pinyin, bool drop) const {
  std::string code;
  code.reserve(pinyin.size());
  for (char c : pinyin) {
    // The apostrophe is the syllable break: it becomes the split separator '_' or vanishes, so
    // "xin'ni" gives "946_64" or "94664".
    if (c == '\'') {
      if (!drop) {
        code.push_back('_');
      }
    } else {
      code.push_back(Get9GNumByChar(c));
    }
  }
  return code;
}

void DoubleTire::SetPYFuzzyConfig(bool fuzzyFH, bool fuzzyRL, bool fuzzyCHC, bool fuzzySHS, bool fuzzyZHZ,
                                  bool fuzzyUanUang) {
  m_bFuzzyFH = fuzzyFH;
  m_bFuzzyRL = fuzzyRL;
  m_bFuzzyCHC = fuzzyCHC;
  m_bFuzzySHS = fuzzySHS;
  m_bFuzzyZHZ = fuzzyZHZ;
  m_bFuzzyUanUang = fuzzyUanUang;
  // The rebuild reads the row tables, which must already be filled; otherwise the trie comes out
  // empty.
  ResetTire();
}

void DoubleTire::ResetTire() {
  // Clearing first is needed: inserting again into a live trie would append duplicate values to
  // nodes already holding them.
  m_pRoot->Clear();
  InitNormalTire(*m_pNormalTable, true);
  // Fuzzy values follow the normal ones on a node, in this fixed order.
  const std::pair<bool, const std::vector<DoubleTireRow>*> fuzzyTables[] = {
      {m_bFuzzyFH, m_pCorrectFH.get()},   {m_bFuzzyRL, m_pCorrectRL.get()},
      {m_bFuzzyCHC, m_pCorrectCHC.get()}, {m_bFuzzySHS, m_pCorrectSHS.get()},
      {m_bFuzzyZHZ, m_pCorrectZHZ.get()}, {m_bFuzzyUanUang, m_pCorrectUanUang.get()},
  };
  // The table order fixes the value order on a node, and so which fuzzy pinyin FirstValue returns
  // on a node where no normal row ends.
  for (const auto& [on, table] : fuzzyTables) {
    if (on) {
      InitNormalTire(*table, false);
    }
  }
}

void DoubleTire::InitNormalTire(const std::vector<DoubleTireRow>& table, bool isNormal) {
  for (const DoubleTireRow& row : table) {
    // An empty code would put a value on the root itself.
    if (row.m_strDigits.empty()) {
      continue;
    }
    // A digit without a child slot would index past the node; such a row cannot
    // be typed on the pad anyway.
    bool typable = true;
    for (char digit : row.m_strDigits) {
      typable = typable && IsKeyDigit(digit);
    }
    if (!typable) {
      continue;
    }
    // parent trails node by one digit so the node where the row ends can link back to it.
    DoubleTireNode* parent = nullptr;
    DoubleTireNode* node = m_pRoot.get();
    for (char digit : row.m_strDigits) {
      auto& slot = node->m_pChild[digit - kFirstDigit];
      if (!slot) {
        slot = std::make_unique<DoubleTireNode>();
      }
      parent = node;
      node = slot.get();
    }
    // No table comes near ten values on one node; a value past the last slot
    // is dropped rather than written out of bounds.
    if (node->m_nValueCount >= DoubleTireNode::kValueSlots) {
      continue;
    }
    auto value = std::make_unique<DoubleTireValue>();
    value->m_strPinYin = row.m_strPinYin;
    // Rows of the syllable table keep their own completeness; every row of a fuzzy table counts as
    // fuzzy whatever its flag.
    value->m_nType = isNormal ? (row.m_bComplete ? kTireValueComplete : kTireValuePartial) : kTireValueFuzzy;
    node->m_bHasValue = 1;
    node->m_pValue[node->m_nValueCount] = std::move(value);
    ++node->m_nValueCount;
    // Linking here, and only here, is what marks a node as valued: path nodes created for longer
    // codes keep a null link unless a row of their own ends there.
    node->m_pParent = parent;
  }
}

const DoubleTireNode* DoubleTire::GetDoubleTrie(const std::string& digits) const {
  if (digits.empty()) {
    return nullptr;
  }
  const DoubleTireNode* node = m_pRoot.get();
  for (char digit : digits) {
    const DoubleTireNode* child = node->Child(digit);
    // The walk ends at the first node without values even when deeper nodes exist: if the first
    // digit's node holds none, the root is returned.
    if (child == nullptr || child->m_pParent == nullptr) {
      break;
    }
    node = child;
  }
  return node;
}

const std::vector<DoubleTireRow>& DoubleTire::GetTable(Table table) const {
  switch (table) {
    case Table::kRL:
      return *m_pCorrectRL;
    case Table::kFH:
      return *m_pCorrectFH;
    case Table::kCHC:
      return *m_pCorrectCHC;
    case Table::kSHS:
      return *m_pCorrectSHS;
    case Table::kZHZ:
      return *m_pCorrectZHZ;
    case Table::kUanUang:
      return *m_pCorrectUanUang;
    case Table::kNormal:
      break;
  }
  // kNormal, and any value outside the enum, ends here with the syllable table.
  return *m_pNormalTable;
}
