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

void CKeptWrites::Say(const std::string& line) {
  const std::string said = "tavrini: " + line + "\n";
  std::fwrite(said.data(), 1, said.size(), stderr);
}

CKeptWrites::Fate CKeptWrites::Attempt(const std::function<void()>& write) {
  const tavrini::os::WriteOutcomes outcomes;
  try {
    write();
  } catch (const std::bad_alloc&) {
    // Memory that ran out may come back, as a full disk may be cleared: the
    // write is kept, unless part of it went in (written again, that part
    // would count twice).
    const std::string reason = std::string("cannot write ") + m_what + ": " + std::strerror(ENOMEM);
    if (outcomes.Written()) {
      Say("part of a pick was written to " + m_what + " and the rest not (" + reason + "): the rest is lost");
      return Fate::Lost;
    }
    m_bLastHeld = false;
    m_lastReason = reason;
    if (m_toldReasons.insert(reason).second)
      Say(reason + "; picks are kept and tried again at the next pick");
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
      // Each reason once until a write goes in: the layers hand it on at
      // every write, so that the last one is known when the picks are lost.
      if (m_toldReasons.insert(line).second)
        Say(line + "; picks are kept and " +
            (m_bLastHeld ? m_done + " once it is free" : "tried again at the next pick"));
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
    return Fate::Written;
  }
  // Every layer notes what became of each write it tries, so a pick that
  // noted nothing tried none: it had nothing to write (a word that is not
  // learned, a count already at its top). Nothing of it went in to prove
  // that the file takes writes again, so the reasons told stay told.
  return Fate::NothingToWrite;
}

void CKeptWrites::Keep(std::function<void()> write) {
  if (m_kept.size() >= kMaxKept) {
    m_kept.pop_front();
    if (!m_bToldDropped) {
      std::fprintf(stderr, "tavrini: more than %zu picks are kept for %s: the oldest are dropped\n", kMaxKept,
                   m_what.c_str());
      m_bToldDropped = true;
    }
  }
  m_kept.push_back(std::move(write));
}

bool CKeptWrites::WriteKept() {
  while (!m_kept.empty()) {
    if (Attempt(m_kept.front()) == Fate::Kept) return false;
    m_kept.pop_front();
  }
  m_bToldDropped = false;
  return true;
}

void CKeptWrites::Run(std::function<void()> write) {
  if (!WriteKept() || Attempt(write) == Fate::Kept) Keep(std::move(write));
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
    if (m_bLastHeld) {
      std::fprintf(stderr, "tavrini: %s %s still held by another process: %s\n", m_what.c_str(),
                   plural ? "are" : "is", picks);
    } else if (m_lastReason.empty()) {
      std::fprintf(stderr, "tavrini: %s still cannot be written: %s\n", m_what.c_str(), picks);
    } else {
      std::fprintf(stderr, "tavrini: %s still cannot be written (%s): %s\n", m_what.c_str(),
                   m_lastReason.c_str(), picks);
    }
  }
  m_kept.clear();
  m_bToldDropped = false;
  m_toldReasons.clear();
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
