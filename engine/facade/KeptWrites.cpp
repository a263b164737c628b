// Keeping, and writing again, what picks could not write.
#include "engine/facade/KeptWrites.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <utility>

#include "engine/base/CandNode.h"
#include "os/WriteOutcomes.h"

CKeptWrites::CKeptWrites(std::string what, std::string done, Number number)
    : m_what(std::move(what)),
      m_done(std::move(done)),
      m_number(number),
      m_shortReason("cannot write " + m_what + ": " + std::strerror(ENOMEM)) {}

void CKeptWrites::Say(const std::string& line) {
  const std::string said = "tavrini: " + line + "\n";
  std::fwrite(said.data(), 1, said.size(), stderr);
}

CKeptWrites::Fate CKeptWrites::Attempt(const std::function<void()>& write) {
  const tavrini::os::WriteOutcomes outcomes;
  m_bTellKept = false;
  try {
    write();
  } catch (const std::bad_alloc&) {
    // Memory that ran out may come back, as a full disk may be cleared: the
    // write is kept, unless part of it went in (written again, that part
    // would count twice). The reason was made with memory: there may be
    // none for it now.
    if (outcomes.Written()) {
      std::fprintf(stderr,
                   "tavrini: part of a pick was written to %s and the rest not (%s): the rest is lost\n",
                   m_what.c_str(), m_shortReason.c_str());
      return Fate::Lost;
    }
    m_bLastHeld = false;
    m_bLastShort = true;
    m_bTellKept = true;
    return Fate::Kept;
  } catch (const std::exception& error) {
    Say("a pick's write to " + m_what + " failed (" + error.what() + "): it is lost");
    return Fate::Lost;
  } catch (...) {
    Say("a pick's write to " + m_what + " failed: it is lost");
    return Fate::Lost;
  }
  const std::string& line = outcomes.Line();
  const bool mayPass = outcomes.HeldBack() || outcomes.Failed();
  if ((mayPass || outcomes.Lost()) && outcomes.Written()) {
    // Written again, what was written would count twice. Each pick's writes
    // to one file go in as one, so this takes a pick that writes to two.
    Say("part of a pick was written to " + m_what + " and the rest not" +
        (line.empty() ? std::string() : " (" + line + ")") + ": the rest is lost");
    return Fate::Lost;
  }
  if (mayPass) {
    m_bLastHeld = outcomes.HeldBack() && !outcomes.Failed();
    if (!line.empty()) {
      m_lastReason = line;
      m_bLastShort = false;
      m_bTellKept = true;
    }
    return Fate::Kept;
  }
  // A line told of a write that noted no outcome is a failure all the same.
  if (outcomes.Lost() || !line.empty()) {
    Say(line.empty() ? "a pick's write to " + m_what + " failed: it is lost" : line + ": the pick is lost");
    return Fate::Lost;
  }
  if (outcomes.Written()) {
    m_toldReasons.clear();
    m_bToldShort = false;
    return Fate::Written;
  }
  // Every layer notes what became of each write it tries, so a pick that
  // noted nothing tried none: it had nothing to write (a word that is not
  // learned, a count already at its top). Nothing of it went in to prove
  // that the file takes writes again, so the reasons told stay told.
  return Fate::NothingToWrite;
}

void CKeptWrites::TellKept() noexcept {
  if (!m_bTellKept) return;
  m_bTellKept = false;
  // Each reason once until a write goes in: the layers hand it on at every
  // write, so that the last one is known when the picks are lost. Said
  // without building a string, as memory may have run out.
  bool first = true;
  if (m_bLastShort) {
    first = !m_bToldShort;
    m_bToldShort = true;
  } else {
    try {
      first = m_toldReasons.insert(m_lastReason).second;
    } catch (const std::bad_alloc&) {
      // Said again rather than not at all.
    }
  }
  if (!first) return;
  std::fprintf(stderr, "tavrini: %s; picks are kept and %s%s\n", LastReason().c_str(),
               m_bLastHeld ? m_done.c_str() : "tried again at the next pick",
               m_bLastHeld ? " once it is free" : "");
}

void CKeptWrites::Keep(std::function<void()> write) {
  if (m_kept.size() >= kMaxKept) {
    // Room is made only once the write has its place: a push_back that
    // fails drops nothing.
    m_kept.push_back(std::move(write));
    m_kept.pop_front();
    ++m_dropped;
    if (m_dropped == 1) {
      std::fprintf(stderr, "tavrini: more than %zu picks are kept for %s: the oldest are dropped\n", kMaxKept,
                   m_what.c_str());
    }
    return;
  }
  m_kept.push_back(std::move(write));
}

void CKeptWrites::TellDropped() noexcept {
  if (m_dropped == 0) return;
  std::fprintf(stderr, "tavrini: %zu %s kept for %s %s dropped in all (at most %zu are kept)\n", m_dropped,
               m_dropped == 1 ? "pick" : "picks", m_what.c_str(), m_dropped == 1 ? "was" : "were", kMaxKept);
  m_dropped = 0;
}

bool CKeptWrites::WriteKept() {
  while (!m_kept.empty()) {
    if (Attempt(m_kept.front()) == Fate::Kept) {
      TellKept();
      return false;
    }
    m_kept.pop_front();
  }
  TellDropped();
  return true;
}

void CKeptWrites::Run(std::function<void()> write) {
  if (WriteKept() && Attempt(write) != Fate::Kept) return;
  // Said once it is kept: a pick whose write cannot be kept (no memory for
  // its place in the list) is not taken, and its caller says so.
  Keep(std::move(write));
  TellKept();
}

void CKeptWrites::Forget() {
  if (!m_kept.empty()) {
    // Said without building a string: the process may end for want of
    // memory, and these lines are all that is left of the picks.
    const size_t count = m_kept.size();
    const bool plural = m_number == Number::Plural;
    char picks[96];
    if (count == 1) {
      std::snprintf(picks, sizeof picks, "1 pick kept for %s is lost", plural ? "them" : "it");
    } else {
      std::snprintf(picks, sizeof picks, "%zu picks kept for %s are lost", count, plural ? "them" : "it");
    }
    const std::string& reason = LastReason();
    if (m_bLastHeld) {
      std::fprintf(stderr, "tavrini: %s %s still held by another process: %s\n", m_what.c_str(),
                   plural ? "are" : "is", picks);
    } else if (reason.empty()) {
      std::fprintf(stderr, "tavrini: %s still cannot be written: %s\n", m_what.c_str(), picks);
    } else {
      std::fprintf(stderr, "tavrini: %s still cannot be written (%s): %s\n", m_what.c_str(), reason.c_str(),
                   picks);
    }
  }
  TellDropped();
  m_kept.clear();
  m_toldReasons.clear();
  m_bToldShort = false;
}

CKeptWrites& CPickWrites::For(const CCandNode* candidate) {
  if (candidate == nullptr) return database;
  switch (candidate->m_nType) {
    case MB_PY_SINGLE:
    case MB_PY_PHRASE:
    case MB_WB_DICT:
    case MB_EN_DICT:
      return dictionaries;
    default:
      return database;
  }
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
