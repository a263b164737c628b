// Building the letter trie from its tables, and correcting one segment.
#include "engine/syllabletrie/DoublePYTire.h"

namespace {

// The child of `node` for `letter`, created when missing. `created` tells the
// caller whether it is new, since new nodes are marked differently by entries
// of the syllable list and by correction keys.
DoublePYTireNode* ChildFor(DoublePYTireNode* node, char letter, bool& created) {
  std::unique_ptr<DoublePYTireNode>& slot = node->m_pChild[letter - 'a'];
  created = !slot;
  if (created) {
    slot = std::make_unique<DoublePYTireNode>();
    slot->m_pParent = node;
  }
  return slot.get();
}

bool IsLetters(const std::string& text) {
  for (char c : text) {
    if (c < 'a' || c > 'z') return false;
  }
  return true;
}

}  // namespace

DoublePYTire::DoublePYTire() : m_pRoot(std::make_unique<DoublePYTireNode>()) {}

DoublePYTire::~DoublePYTire() = default;

void DoublePYTire::Init() {
  InitCorrectGN();
  InitCorrectIOU();
  InitCorrectMG();
  InitCorrectUEI();
  InitCorrectUEN();
  InitCorrectUV();
  InitPYVector();
  InitCorrectFH();
  InitCorrectRL();
  InitCorrectCHC();
  InitCorrectSHS();
  InitCorrectZHZ();
  InitCorrectUanUang();
}

void DoublePYTire::SetPYFuzzyConfig(bool bFH, bool bRL, bool bCHC, bool bSHS, bool bZHZ, bool bUanUang) {
  m_bFuzzyFH = bFH;
  m_bFuzzyRL = bRL;
  m_bFuzzyCHC = bCHC;
  m_bFuzzySHS = bSHS;
  m_bFuzzyZHZ = bZHZ;
  m_bFuzzyUanUang = bUanUang;
  ResetTire();
}

void DoublePYTire::ResetTire() {
  ForgetPasses();
  for (auto& child : m_pRoot->m_pChild) child.reset();
  m_pRoot->m_bEnd = 0;
  m_pRoot->m_bRealPrefix = 1;
  m_pRoot->m_strText.clear();

  // The syllable list goes first so that every node on a syllable path carries
  // its letters and the real-prefix mark before any correction key passes by.
  InitTire(m_vPYList);
  for (CorrectTable typo : {kCorrectGN, kCorrectMG, kCorrectIOU, kCorrectUEI, kCorrectUEN, kCorrectUV}) {
    InitTire(m_mapCorrect[typo]);
  }
  const std::pair<bool, CorrectTable> fuzzy[] = {
      {m_bFuzzyFH, kCorrectFH},   {m_bFuzzyRL, kCorrectRL},   {m_bFuzzyCHC, kCorrectCHC},
      {m_bFuzzySHS, kCorrectSHS}, {m_bFuzzyZHZ, kCorrectZHZ}, {m_bFuzzyUanUang, kCorrectUanUang},
  };
  for (const auto& [on, table] : fuzzy) {
    if (on) InitTire(m_mapCorrect[table]);
  }
}

void DoublePYTire::InitTire(const std::vector<std::string>& entries) {
  ForgetPasses();
  for (const std::string& entry : entries) {
    // The child table covers a to z only; anything else cannot be walked to.
    if (entry.empty() || !IsLetters(entry)) continue;
    DoublePYTireNode* node = m_pRoot.get();
    for (size_t i = 0; i < entry.size(); ++i) {
      bool created = false;
      DoublePYTireNode* child = ChildFor(node, entry[i], created);
      if (i + 1 == entry.size()) {
        child->m_bEnd = 1;
        child->m_pParent = node;
        child->m_strText = entry;
      } else if (created) {
        child->m_strText = entry.substr(0, i + 1);
      }
      node = child;
    }
  }
}

void DoublePYTire::InitTire(const CorrectMap& corrections) {
  ForgetPasses();
  for (const auto& [key, value] : corrections) {
    if (key.empty() || !IsLetters(key)) continue;
    DoublePYTireNode* node = m_pRoot.get();
    for (size_t i = 0; i < key.size(); ++i) {
      bool created = false;
      DoublePYTireNode* child = ChildFor(node, key[i], created);
      if (i + 1 == key.size()) {
        child->m_bEnd = 1;
        child->m_pParent = node;
        child->m_strText = value;
      } else if (created) {
        // Inside a correction key only: no syllable passes through here.
        child->m_bRealPrefix = 0;
      }
      node = child;
    }
  }
}

std::string DoublePYTire::GetCorrectPY(const std::string& py) const {
  if (py.empty()) return std::string();
  const DoublePYTireNode* node = m_pRoot.get();
  for (char c : py) {
    const DoublePYTireNode* child = node->Child(c);
    if (child == nullptr) break;
    node = child;
  }
  // A walk that ends inside a correction key (or never left the root) has no
  // syllable to offer; the segment then stands for itself.
  return node->m_strText.empty() ? py : node->m_strText;
}
