// Turning chosen digit splits into pinyin readings, and the splits remembered
// during one composition. A split such as 946_64_486 expands into readings such
// as xin'ni'guo by the values of the trie node of each segment; a split that
// begins with a remembered choice keeps that choice's syllables and reads only
// the rest. Long splits are bounded by a count of visited values, so they give
// a bounded number of readings instead of the product of all syllable choices.
#include <algorithm>
#include <set>

#include "engine/base/Order.h"
#include "engine/digittrie/DoubleTire.h"

namespace {

// Past this many visited values a split of three or more segments extends each
// reading by one syllable only.
constexpr int kVisitLimit = 63;

// Nested reads of the rest after a remembered split, per outermost query. The
// engine remembers four-syllable splits, which nest at most one level per four
// digits; remembered splits that are prefixes of one another could otherwise
// make the nested reads grow exponentially with the input.
constexpr int kMaxRememberedReads = 32;

bool IsWhole(uint8_t kind) {
  return kind == kTireValueComplete || kind == kTireValueFuzzy;
}

}  // namespace

void DoubleTire::GetPyVector(const std::vector<std::string>& splits, std::vector<std::string>& out,
                             bool useRemembered) {
  if (m_nQueryDepth == 0) {
    m_nRememberedReads = 0;
  }
  if (useRemembered && !m_p9GSplitMap->empty()) {
    bool matched = false;
    for (const auto& [key, pinyin] : *m_p9GSplitMap) {
      for (const std::string& split : splits) {
        if (split.compare(0, key.size(), key) != 0) {
          continue;
        }
        matched = true;
        if (m_nRememberedReads >= kMaxRememberedReads) {
          break;
        }
        ++m_nRememberedReads;
        std::string rest = split.substr(key.size());
        Order::RemoveChar(rest, '_');
        std::vector<std::string> readings;
        QueryNum(rest, readings, false);
        for (const std::string& reading : readings) {
          out.push_back(pinyin + "'" + reading);
        }
      }
    }
    if (matched) {
      return;
    }
  }

  int visits = 0;
  for (const std::string& split : splits) {
    std::vector<std::string> segments;
    Order::Split(split, "_", &segments);
    const int segmentCount = static_cast<int>(segments.size());
    int total = 0;
    for (const std::string& segment : segments) {
      total += static_cast<int>(segment.size());
    }
    // A partial syllable right after a whole one on the same node adds nothing
    // new in a long split, so it is skipped there.
    const bool longSplit = segmentCount >= 3;
    const bool shortSegments = total < 2 * segmentCount;

    std::vector<std::string> current;
    bool abandoned = false;
    for (size_t index = 0; index < segments.size(); ++index) {
      const std::string& segment = segments[index];
      const DoubleTireNode* node = GetDoubleTrie(segment);
      const DoubleTireValue* first = node != nullptr ? node->FirstValue() : nullptr;
      // The lookup stopped short of the segment: it has no reading of its own.
      if (first == nullptr || first->m_strPinYin.size() < segment.size()) {
        abandoned = true;
        break;
      }
      if (index == 0) {
        bool lastWhole = false;
        for (int i = 0; i < node->m_nValueCount; ++i) {
          const DoubleTireValue& value = *node->m_pValue[i];
          if (split.size() == 1 || value.m_nType != kTireValuePartial || !lastWhole) {
            current.push_back(value.m_strPinYin);
            lastWhole = IsWhole(value.m_nType);
          }
        }
        std::string normal = GetNormalSplit(segment);
        if (!normal.empty()) {
          current.push_back(std::move(normal));
        }
        visits += node->m_nValueCount;
        continue;
      }
      std::vector<std::string> next;
      for (const std::string& prefix : current) {
        const int before = visits;
        bool lastWhole = false;
        int seen = 0;
        for (int i = 0; i < node->m_nValueCount; ++i) {
          const DoubleTireValue& value = *node->m_pValue[i];
          ++seen;
          if (longSplit && value.m_nType == kTireValuePartial && lastWhole) {
            continue;
          }
          next.push_back(prefix + "'" + value.m_strPinYin);
          lastWhole = IsWhole(value.m_nType);
          if (longSplit && (shortSegments || before + i > kVisitLimit)) {
            break;
          }
        }
        visits += seen;
      }
      current.swap(next);
    }
    if (!abandoned) {
      out.insert(out.end(), current.begin(), current.end());
    }
    if (segmentCount == 1 && current.size() >= 3) {
      break;
    }
  }

  if (m_pDiagnostic != nullptr) {
    // No flush: one per keystroke and reading would cost more than the expansion.
    *m_pDiagnostic << " 循环次数： " << visits << '\n';
  }
  if (out.empty()) {
    return;
  }
  std::stable_sort(out.begin(), out.end(), Order::mySplitGreater);
  // A reading of one syllable hides the same letters cut into several.
  std::set<std::string> single;
  for (const std::string& reading : out) {
    if (reading.find('\'') != std::string::npos) {
      break;
    }
    single.insert(reading);
  }
  std::vector<std::string> kept;
  kept.reserve(out.size());
  for (const std::string& reading : out) {
    if (reading.find('\'') != std::string::npos) {
      std::string letters = reading;
      Order::RemoveChar(letters, '\'');
      if (single.count(letters) != 0) {
        continue;
      }
    }
    kept.push_back(reading);
  }
  out.swap(kept);
  if (Order::CountChar(out.front(), '\'') >= 5) {
    std::stable_sort(out.begin(), out.end(), Order::my_aoe);
    out.resize(1);
  }
}

std::string DoubleTire::GetNormalSplit(std::string segment) const {
  const DoubleTireNode* node = GetDoubleTrie(segment);
  const DoubleTireValue* first = node != nullptr ? node->FirstValue() : nullptr;
  if (first == nullptr || first->m_nType != kTireValuePartial || first->m_strPinYin.size() != 4) {
    return {};
  }
  // The node of the first two digits: the parent of the parent.
  const DoubleTireNode* head = node->m_pParent != nullptr ? node->m_pParent->m_pParent : nullptr;
  const DoubleTireValue* headFirst = head != nullptr ? head->FirstValue() : nullptr;
  if (headFirst == nullptr || !IsWhole(headFirst->m_nType)) {
    return {};
  }
  const DoubleTireNode* tail = GetDoubleTrie(segment.substr(2));
  const DoubleTireValue* tailFirst = tail != nullptr ? tail->FirstValue() : nullptr;
  if (tailFirst == nullptr || !IsWhole(tailFirst->m_nType)) {
    return {};
  }
  return headFirst->m_strPinYin + tailFirst->m_strPinYin;
}

void DoubleTire::Save9GSpilt(std::string pinyin) {
  std::string key = Get9GCodeByPinYin(pinyin, false) + "_";
  m_p9GSplitMap->emplace(std::move(key), std::move(pinyin));
}

void DoubleTire::Clear() {
  m_p9GSplitMap->clear();
}
