// Keeping and writing again what a held lock kept back.
#include "engine/facade/KeptWrites.h"

#include <cstdio>
#include <utility>

#include "engine/base/CandNode.h"
#include "os/HeldElsewhere.h"

bool CKeptWrites::HeldBack(const std::function<void()>& write) {
  const tavrini::os::WriteOutcomes outcomes;
  write();
  // Partly written, it is not written again: what was written would count twice.
  return outcomes.HeldBack() && !outcomes.Written();
}

void CKeptWrites::Keep(std::function<void()> write) {
  if (m_kept.size() >= kMaxKept) {
    m_kept.pop_front();
    if (!m_bToldDropped) {
      std::fprintf(stderr,
                   "tavrini: %s stayed held by another process for more than %zu picks: the oldest picks "
                   "kept for it are dropped\n",
                   m_what.c_str(), kMaxKept);
      m_bToldDropped = true;
    }
  }
  m_kept.push_back(std::move(write));
}

bool CKeptWrites::WriteKept() {
  while (!m_kept.empty()) {
    if (HeldBack(m_kept.front())) return false;
    m_kept.pop_front();
  }
  m_bToldDropped = false;
  return true;
}

void CKeptWrites::Run(std::function<void()> write) {
  if (!WriteKept() || HeldBack(write)) Keep(std::move(write));
}

void CKeptWrites::Forget() {
  if (!m_kept.empty()) {
    std::fprintf(stderr, "tavrini: %s is still held by another process: %zu %s kept for it %s lost\n",
                 m_what.c_str(), m_kept.size(), m_kept.size() == 1 ? "pick" : "picks",
                 m_kept.size() == 1 ? "is" : "are");
  }
  m_kept.clear();
  m_bToldDropped = false;
}

bool CPickWrites::WriteKept() {
  const bool database_ = database.WriteKept();
  return dictionaries.WriteKept() && database_;
}

void CPickWrites::Forget() {
  database.Forget();
  dictionaries.Forget();
}

std::shared_ptr<CCandNode> KeptCandidate(const CCandNode& candidate) {
  auto kept = std::make_shared<CCandNode>();
  kept->Copy(&candidate, true);
  kept->m_nID = candidate.m_nID;
  return kept;
}
