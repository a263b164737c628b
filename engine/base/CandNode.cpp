// Candidate record: copying, the ranking value of composed sentences, the
// comparators shared by every query, and the cut of what a list cannot show.
#include "engine/base/CandNode.h"

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <unordered_set>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRINI_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRINI_NODE_POOL 0
#endif
#endif
#ifndef TAVRINI_NODE_POOL
#define TAVRINI_NODE_POOL 1
#endif

namespace {

#if TAVRINI_NODE_POOL
// At most this many freed nodes wait (about 180 kB): enough for the churn of
// a keystroke's lists, little memory held when the keyboard is idle.
constexpr size_t kMaxWaitingNodes = 1024;

struct WaitingNode {
  WaitingNode* next;
};

// Plain thread-local values: they stay readable while the thread ends, so a
// node freed after LetWaitingGo has run is simply freed.
thread_local WaitingNode* t_waiting = nullptr;
thread_local size_t t_waitingCount = 0;
thread_local bool t_closed = false;
// Whether this thread's list is let go when it ends (see WaitingListKey).
thread_local bool t_registered = false;

// Lets a thread's waiting nodes go when it ends.
void LetWaitingGo(void*) {
  t_closed = true;
  while (t_waiting != nullptr) {
    WaitingNode* node = t_waiting;
    t_waiting = node->next;
    ::operator delete(node);
  }
  t_waitingCount = 0;
}

// The key whose value at a thread's end lets its list go. A thread_local
// with a destructor would do the same, but registering one allocates at its
// first use, and glibc ends the process when that allocation fails: the
// first free of a query short of memory would abort. Setting a key's value
// allocates nothing for the first keys of a process and fails with an error
// otherwise; a thread whose list cannot be let go keeps none.
std::optional<pthread_key_t> WaitingListKey() {
  static const std::optional<pthread_key_t> key = [] {
    pthread_key_t made;
    return pthread_key_create(&made, LetWaitingGo) == 0 ? std::optional<pthread_key_t>(made) : std::nullopt;
  }();
  return key;
}

// Whether this thread may keep freed nodes: its list is let go when it ends.
bool MayKeepNodes() {
  if (t_registered) return true;
  const std::optional<pthread_key_t> key = WaitingListKey();
  // Any value but null has LetWaitingGo called; the list itself is in the
  // thread's own variables.
  static char marker;
  if (!key || pthread_setspecific(*key, &marker) != 0) return false;
  t_registered = true;
  return true;
}
#endif

}  // namespace

void* CCandNode::operator new(std::size_t size) {
#if TAVRINI_NODE_POOL
  if (size == sizeof(CCandNode) && t_waiting != nullptr) {
    WaitingNode* node = t_waiting;
    t_waiting = node->next;
    --t_waitingCount;
    return node;
  }
#endif
  return ::operator new(size);
}

void CCandNode::operator delete(void* node, [[maybe_unused]] std::size_t size) noexcept {
  if (node == nullptr) return;
#if TAVRINI_NODE_POOL
  if (size == sizeof(CCandNode) && !t_closed && t_waitingCount < kMaxWaitingNodes && MayKeepNodes()) {
    static_assert(sizeof(CCandNode) >= sizeof(WaitingNode));
    t_waiting = new (node) WaitingNode{t_waiting};
    ++t_waitingCount;
    return;
  }
#endif
  ::operator delete(node);
}

CCandNode::CCandNode() {
  clear();
}

CCandNode::~CCandNode() {
  ClearExtraData();
}

void CCandNode::clear() {
  m_cMark = 255;
  m_bPart = 0;
  m_nPos = 0;
  m_nWeight = 0;
  m_nType = MB_NONE;
  m_nChildType = 0;
  m_nBaseFreq = 0;
  m_nFreq = 0;
  m_nTotalFreq = 0;
  m_nCompFreq = 0;
  m_pData = nullptr;
  m_sCode.clear();
  m_sWord.clear();
  m_sPinYin.clear();
  m_nID = 0;
  m_nMapSerial = 0;
}

std::vector<CCandNode*>* CCandNode::Parts() const {
  return m_nType == MB_PY_SENTENCE ? static_cast<std::vector<CCandNode*>*>(m_pData) : nullptr;
}

void CCandNode::ClearExtraData() {
  if (auto* parts = Parts()) {
    DeleteVectorObject(parts);
    m_pData = nullptr;
  }
}

void CCandNode::Copy(const CCandNode* source, bool deep) {
  if (source == nullptr || source == this) return;
  m_nType = source->m_nType;
  m_nChildType = source->m_nChildType;
  m_sCode = source->m_sCode;
  m_sWord = source->m_sWord;
  m_sPinYin = source->m_sPinYin;
  m_nBaseFreq = source->m_nBaseFreq;
  m_nFreq = source->m_nFreq;
  m_nTotalFreq = source->m_nTotalFreq;
  m_nCompFreq = source->m_nCompFreq;
  m_nPos = source->m_nPos;
  m_nWeight = source->m_nWeight;
  m_bPart = source->m_bPart;
  m_cMark = source->m_cMark;

  m_nMapSerial = 0;
  if (m_nType != MB_PY_SENTENCE) {
    m_pData = source->m_pData;
    m_nMapSerial = source->m_nMapSerial;
  } else if (!deep) {
    m_pData = nullptr;
  } else if (const auto* sourceParts = source->Parts()) {
    auto parts = std::make_unique<CandList>();
    try {
      parts->reserve(sourceParts->size());
      for (const CCandNode* part : *sourceParts) {
        if (part == nullptr) continue;
        auto copy = std::make_unique<CCandNode>();
        copy->Copy(part, true);
        AddCandidate(parts.get(), std::move(copy));
      }
    } catch (const std::bad_alloc&) {
      // Memory ran out: the parts copied so far go, and this node is left
      // without any.
      ClearVectorObject2(parts.get());
      m_pData = nullptr;
      throw;
    }
    m_pData = parts.release();
  }
}

int32_t CCandNode::GetMaxFre() const {
  if (m_nType == MB_PY_SINGLE) return 0;
  uint32_t total = static_cast<uint32_t>(m_nCompFreq);
  if (const auto* parts = Parts()) {
    for (const CCandNode* part : *parts) {
      if (part != nullptr) total += static_cast<uint32_t>(part->GetMaxFre());
    }
  }
  return static_cast<int32_t>(total);
}

namespace {

// Compares one key; returns -1 when a is first, 1 when b is first, 0 on a tie.
template <typename V>
int Descending(V a, V b) {
  return a > b ? -1 : (a < b ? 1 : 0);
}
template <typename V>
int Ascending(V a, V b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// True when the first non-tied key puts a first.
bool First(std::initializer_list<int> keys) {
  for (int key : keys) {
    if (key != 0) return key < 0;
  }
  return false;
}

uint32_t PowerWeight(const CCandNode* node) {
  if (node->m_sWord.empty()) return 0;
  return static_cast<uint32_t>(node->m_nWeight) * 100u / static_cast<uint32_t>(node->m_sWord.size());
}

}  // namespace

bool MatchCandNodeOrder(const CCandNode* a, const CCandNode* b) {
  return First({Descending(a->m_nTotalFreq, b->m_nTotalFreq)});
}

bool MatchPinYinCandNodeOriginalOrder(const CCandNode* a, const CCandNode* b) {
  return MatchCandNodeOrder(a, b);
}

bool MatchWuBiCandNodeOrder(const CCandNode* a, const CCandNode* b) {
  return First({Descending(a->m_nFreq, b->m_nFreq), Ascending(a->m_sWord.size(), b->m_sWord.size()),
                Descending(a->m_nTotalFreq, b->m_nTotalFreq)});
}

bool MatchCandNodeAddupOrder(const CCandNode* a, const CCandNode* b) {
  return First({Ascending(a->m_nPos, b->m_nPos), Descending(a->m_nBaseFreq, b->m_nBaseFreq)});
}

bool MatchPinYinOrderForComp(const CCandNode* a, const CCandNode* b) {
  return First({Descending(a->m_nCompFreq, b->m_nCompFreq)});
}

bool MatchPinYinCandNodeOrder(const CCandNode* a, const CCandNode* b) {
  return First({Descending(a->m_nFreq, b->m_nFreq), Descending(a->m_nCompFreq, b->m_nCompFreq),
                Descending(a->m_nTotalFreq, b->m_nTotalFreq)});
}

bool MatchSimpleFrePinYinCandNodeOrder(const CCandNode* a, const CCandNode* b) {
  return MatchPinYinCandNodeOrder(a, b);
}

bool MatchPinYinSinglePhraseCandNodeOrder(const CCandNode* a, const CCandNode* b) {
  return First({Descending(a->m_nFreq, b->m_nFreq), Descending(a->m_nTotalFreq, b->m_nTotalFreq)});
}

bool MatchSimplenessPinYinSingleCandNodeOrder(const CCandNode* a, const CCandNode* b) {
  return First(
      {Ascending(a->m_sWord.size(), b->m_sWord.size()), Descending(a->m_nTotalFreq, b->m_nTotalFreq)});
}

bool MatchPinYinPowerWeightOrder(const CCandNode* a, const CCandNode* b) {
  return PowerWeight(a) < PowerWeight(b);
}

bool MatchSinglePinYinOrderLength(const CCandNode* a, const CCandNode* b) {
  return First({Descending(a->m_nFreq, b->m_nFreq), Ascending(a->m_sPinYin.size(), b->m_sPinYin.size()),
                Descending(a->m_nTotalFreq, b->m_nTotalFreq)});
}

CandList TakeUnreachable(CandList& list, bool (*comparator)(const CCandNode*, const CCandNode*), size_t words,
                         const CCandNode** boundary) {
  CandList taken;
  if (words == 0 || list.size() <= words) return taken;
  std::vector<size_t> shown(list.size());
  for (size_t i = 0; i < shown.size(); ++i) shown[i] = i;
  std::stable_sort(shown.begin(), shown.end(),
                   [&](size_t a, size_t b) { return comparator(list[a], list[b]); });
  std::unordered_set<std::string_view> seen;
  size_t reach = 0;
  for (size_t k = 0; k < shown.size() && reach == 0; ++k) {
    const CCandNode* candidate = list[shown[k]];
    if (candidate != nullptr && candidate->m_nFreq != kHiddenUsageCount) seen.insert(candidate->m_sWord);
    if (seen.size() >= words) reach = k + 1;
  }
  if (reach == 0) return taken;
  if (boundary != nullptr) *boundary = list[shown[reach - 1]];
  if (reach == shown.size()) return taken;
  std::vector<bool> kept(list.size(), false);
  for (size_t k = 0; k < reach; ++k) kept[shown[k]] = true;
  // Room first: a node is in exactly one of the lists at every step, which
  // an allocation failing halfway through the move would break.
  taken.reserve(list.size() - reach);
  size_t out = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (kept[i]) {
      list[out++] = list[i];
    } else {
      taken.push_back(list[i]);
    }
  }
  list.resize(out);
  return taken;
}

CandList TakeAfter(CandList& list, size_t from, bool (*comparator)(const CCandNode*, const CCandNode*),
                   const CCandNode* boundary) {
  CandList taken;
  if (boundary == nullptr || from >= list.size()) return taken;
  const auto kept = [&](const CCandNode* node) { return node != nullptr && comparator(node, boundary); };
  // Gathered before the list changes: an allocation that fails leaves every
  // node in the list alone. Most calls take nothing and allocate nothing.
  for (size_t i = from; i < list.size(); ++i) {
    if (!kept(list[i])) taken.push_back(list[i]);
  }
  if (taken.empty()) return taken;
  size_t out = from;
  for (size_t i = from; i < list.size(); ++i) {
    if (kept(list[i])) list[out++] = list[i];
  }
  list.resize(out);
  return taken;
}
