// Several processes on one home are normal (the keyboard window and
// consoles): a file that cannot serve (damaged, a folder, a table of ours
// with other columns) is set aside by exactly one of them, under a lock on
// the folder, for a fresh database that keeps the rows that still read; the
// others follow the path to it. No file set aside is read or written again.
#include "engine/store/FileGuard.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/store/SqlResults.h"
#include "os/ErrorsThatPass.h"
#include "os/HeldLines.h"
#include "os/WriteOutcomes.h"

namespace os = tavrini::os;

namespace {

// The settings every open applies, each as its own statement. The page size
// only takes effect on a file that holds no table yet.
constexpr const char* kOpenSettings[] = {
    "PRAGMA auto_vacuum = 0;",   "PRAGMA temp_store = MEMORY;", "PRAGMA synchronous = OFF;",
    "PRAGMA cache_size = 8000;", "PRAGMA page_size = 32768;",
};
constexpr const char* kCreateSettings[] = {
    "PRAGMA auto_vacuum = 0;",   "PRAGMA temp_store = MEMORY;", "PRAGMA synchronous = OFF;",
    "PRAGMA cache_size = 2500;", "PRAGMA page_size = 32768;",
};

// A process sets a damaged database aside at most this often, so that a
// medium that damages every file cannot fill the folder.
constexpr int kMaxSetAsides = 10;
// Opens tried in a row when the file opened was renamed away at once.
constexpr int kMaxOpens = 10;

// The system's reason for a failed write of SQLite's own files. SQLite
// asks the system for it when it reports the failure, and at a COMMIT that
// is after the rollback that follows, by which time errno holds nothing of
// it: a quota or a device error met there would read as a disk I/O error of
// no known cause, which lasts. So the unix VFS's write calls are wrapped to
// keep the thread's last failure for ProblemOf (one thread does the engine's
// work).
thread_local int t_writeError = 0;

// One of the VFS's write calls, named `Name`, and the wrapper that stands
// in for it. Each name has its own: pwrite and pwrite64 share a type on a
// 64-bit system.
template <const char* Name, typename... Args>
struct KeptWriteCall {
  static inline ssize_t (*own)(int, Args...) = nullptr;

  static ssize_t Call(int descriptor, Args... args) {
    const ssize_t written = own(descriptor, args...);
    if (written < 0) t_writeError = errno;
    return written;
  }

  static void Wrap(sqlite3_vfs* files) {
    const sqlite3_syscall_ptr system = files->xGetSystemCall(files, Name);
    if (system == nullptr) return;
    own = reinterpret_cast<ssize_t (*)(int, Args...)>(system);
    files->xSetSystemCall(files, Name, reinterpret_cast<sqlite3_syscall_ptr>(&Call));
  }
};

constexpr char kWrite[] = "write";
constexpr char kPwrite[] = "pwrite";
constexpr char kPwrite64[] = "pwrite64";

// Once a process, before its first database is opened.
void KeepWriteErrors() {
  static const bool wrapped = [] {
    sqlite3_vfs* files = sqlite3_vfs_find(nullptr);
    if (files == nullptr || files->iVersion < 3 || files->xGetSystemCall == nullptr) return false;
    KeptWriteCall<kWrite, const void*, size_t>::Wrap(files);
    KeptWriteCall<kPwrite, const void*, size_t, off_t>::Wrap(files);
    KeptWriteCall<kPwrite64, const void*, size_t, off64_t>::Wrap(files);
    return true;
  }();
  (void)wrapped;
}

template <size_t N>
void RunSettings(sqlite3* handle, const char* const (&settings)[N]) {
  if (handle == nullptr) return;
  for (const char* setting : settings) sqlite3_exec(handle, setting, nullptr, nullptr, nullptr);
}

// Runs `undo` where the scope is left by an exception (memory that ran out
// in the tables' making or a reopen): what the guard set for the work cut
// short is put right.
template <typename Undo>
class UndoOnUnwind {
 public:
  explicit UndoOnUnwind(Undo undo) : m_undo(std::move(undo)), m_exceptions(std::uncaught_exceptions()) {}
  ~UndoOnUnwind() {
    if (std::uncaught_exceptions() > m_exceptions) m_undo();
  }
  UndoOnUnwind(const UndoOnUnwind&) = delete;
  UndoOnUnwind& operator=(const UndoOnUnwind&) = delete;

 private:
  Undo m_undo;
  int m_exceptions;
};

bool IsDamage(int result) {
  return (result & 0xff) == SQLITE_CORRUPT || (result & 0xff) == SQLITE_NOTADB;
}

bool IsBusy(int result) {
  return (result & 0xff) == SQLITE_BUSY || (result & 0xff) == SQLITE_LOCKED;
}

// The first reason that passes for which the check could not read a page
// ("unable to get the page. error code=N"), else SQLITE_OK. The pages behind
// it went unchecked, and what the account says of them ("never used") is no
// damage either.
int PassingReadFailure(sqlite3* handle, const std::string& account) {
  constexpr std::string_view kMark = "error code=";
  for (size_t at = account.find(kMark); at != std::string::npos; at = account.find(kMark, at + 1)) {
    const int code = std::atoi(account.c_str() + at + kMark.size());
    if (IsBusy(code) || ResultMayPass(code, sqlite3_system_errno(handle))) return code;
  }
  return SQLITE_OK;
}

// "ok", or SQLite's account of the damage in `problem` (result
// SQLITE_CORRUPT); another failure (a lock held too long, no memory) is no
// damage, and neither is an account of pages that could not be read for one.
int QuickCheck(sqlite3* handle, std::string& problem) {
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_prepare_v2(handle, "PRAGMA quick_check;", -1, &statement, nullptr);
  if (result == SQLITE_OK) {
    result = sqlite3_step(statement);
    if (result == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      if (text == nullptr) {
        result = SQLITE_NOMEM;
      } else if (std::strcmp(text, "ok") != 0) {
        // The account spans lines; the report is one.
        for (const char* c = text; *c != '\0'; ++c) {
          if (*c != '\n')
            problem += *c;
          else if (!problem.empty() && problem.back() != ' ')
            problem += ' ';
        }
        result = PassingReadFailure(handle, problem);
        if (result != SQLITE_OK)
          problem.clear();
        else
          result = SQLITE_CORRUPT;
      } else {
        result = SQLITE_OK;
      }
    } else if (result == SQLITE_DONE) {
      result = SQLITE_OK;
    }
  }
  if (IsDamage(result) && problem.empty()) problem = sqlite3_errmsg(handle);
  sqlite3_finalize(statement);
  return result;
}

// Why SQLite cannot open `path` when the path it opens is longer than it
// takes: its journal's name ("<path>-journal") must fit the longest path of
// the file system layer too. SQLite opens the path made whole and with every
// link on the way followed, so a short path may lead to one too long: that
// passes (the link may be pointed elsewhere), a path too long as given is
// lost. A relative path is given against the working directory, which stays
// for the process's life: it is as long as it is made whole. None when the
// path is short enough.
WriteProblem PathLimitProblem(const std::string& path) {
  sqlite3_vfs* files = sqlite3_vfs_find(nullptr);
  if (files == nullptr) return {};
  const size_t longest = static_cast<size_t>(files->mxPathname) - std::strlen("-journal");
  // Room for any path the system can resolve, and more.
  std::string opened(64 * 1024, '\0');
  // SQLITE_OK_SYMLINK says that links were followed.
  const int made = files->xFullPathname(files, path.c_str(), static_cast<int>(opened.size()), opened.data());
  if ((made & 0xff) == SQLITE_OK) {
    opened.resize(std::strlen(opened.c_str()));
  } else {
    opened = path;
  }
  if (opened.size() <= longest) return {};
  // Made whole as SQLite makes it, but with no link followed.
  std::error_code noWorkingFolder;
  std::string given = std::filesystem::absolute(path, noWorkingFolder).lexically_normal().string();
  if (noWorkingFolder) given = path;
  const bool followed = given.size() <= longest;
  return {followed ? WriteFate::Failed : WriteFate::Lost,
          std::string(followed ? "the path it leads to" : "the path") + " has " +
              std::to_string(opened.size()) + " characters, SQLite takes at most " + std::to_string(longest)};
}

}  // namespace

void DatabaseFileGuard::ArmWait() {
  m_statementDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_nBusyTimeoutMs);
  m_busyDeadline = m_busy.Begin(m_statementDeadline);
}

std::chrono::steady_clock::time_point DatabaseFileGuard::Deadline() const {
  return os::WaitBudget::Cap(m_statementDeadline);
}

int DatabaseFileGuard::WaitForLock(void* guard, int attempts) {
  auto* self = static_cast<DatabaseFileGuard*>(guard);
  const auto deadline = self->m_busyDeadline;
  const auto now = std::chrono::steady_clock::now();
  if (now >= deadline) {
    // What could not be written is told by the statement's caller.
    self->m_busy.End(os::HeldElsewhere::Outcome::RanOut);
    return 0;
  }
  // Short pauses: the other process holds its lock for a statement, and a
  // long sleep lets the others overtake this one again and again.
  constexpr int kPausesMs[] = {1, 2, 5, 10};
  const auto pause =
      std::chrono::milliseconds(kPausesMs[std::min<size_t>(attempts, std::size(kPausesMs) - 1)]);
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
  // A file set aside meanwhile is not worth the wait (its lock may be held
  // for good, see BeforeStatement), nor worth another try: SQLite would start
  // by reading it again. The statement goes to the file at the path instead.
  return self->IsFileAtPath() ? 1 : 0;
}

os::FileLock DatabaseFileGuard::LockFolder() {
  ArmWait();
  return os::FileLock::OnFolder(FolderOf(m_path), os::LockMode::Exclusive, Deadline());
}

void DatabaseFileGuard::Open(const std::string& path) {
  Close();
  m_bTablesMissing = false;
  m_path = path;
  m_state = State::Ready;
  if (m_path.empty()) return;
  m_state = OpenUnderLock(LockFolder());
}

void DatabaseFileGuard::ReportOnce(const std::string& message) {
  if (message == m_strLastReport) return;
  m_strLastReport = message;
  os::HeldLines::Say(message);
}

DatabaseFileGuard::~DatabaseFileGuard() {
  ReleaseRetiredHandles();
  if (m_handle != nullptr) sqlite3_close_v2(m_handle);
}

void DatabaseFileGuard::Close() {
  ReleaseRetiredHandles();
  CloseHandle();
  m_state = State::Ready;
  m_openProblem = {WriteFate::Failed, "it is not open"};
}

void DatabaseFileGuard::CloseHandle() {
  m_client.DropStatements();
  // close_v2 defers the close until a statement still held elsewhere is
  // finalized, so the handle is released in every case.
  if (m_handle != nullptr) sqlite3_close_v2(m_handle);
  m_handle = nullptr;
  m_openFile = {};
}

void DatabaseFileGuard::RetireHandle(bool holdsWriteLock) {
  if (holdsWriteLock) {
    m_client.DropStatements();
    // Its pages are not read again.
    sqlite3_db_release_memory(m_handle);
    m_retiredHandles.push_back(std::exchange(m_handle, nullptr));
  }
  CloseHandle();
}

void DatabaseFileGuard::ReleaseRetiredHandles() {
  for (sqlite3* handle : m_retiredHandles) {
    sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle);
  }
  m_retiredHandles.clear();
}

void DatabaseFileGuard::RemoveUnfinishedFreshFiles() const {
  // Fresh databases are made under the lock: one found while holding it was
  // left by a process that ended before it could put it in place.
  const std::string prefix = m_path.substr(m_path.rfind('/') + 1) + ".fresh-";
  std::error_code error;
  std::filesystem::directory_iterator entry(FolderOf(m_path), error);
  for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
    if (entry->path().filename().string().starts_with(prefix)) std::filesystem::remove(entry->path(), error);
  }
}

void DatabaseFileGuard::SetAsideUnusableFiles() {
  for (const std::string& path : {m_path, m_path + "-journal"}) {
    const std::string what = DescribeUnusableFile(path);
    if (what.empty()) continue;
    const std::string aside = os::AsideName(path);
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
      ReportOnce(path + " is " + what + " and cannot be moved aside: " + std::strerror(errno));
      continue;
    }
    os::HeldLines::Say(path + " is damaged (" + what + "): moved aside to " + aside +
                       (path == m_path ? ", learning goes on in a fresh database" : ""));
  }
}

WriteProblem DatabaseFileGuard::OpenHandle() {
  KeepWriteErrors();
  const char* path = m_path.c_str();
  WriteProblem failure;
  // sqlite3_open hands out a handle even on failure; it must be closed.
  const auto fail = [&](int result) {
    const int error = m_handle != nullptr ? sqlite3_system_errno(m_handle) : ENOMEM;
    // Of what an open meets, only a name longer than the system takes lasts,
    // where the path as given holds it; the error SQLite kept may be of a
    // call before the one that failed.
    failure = {error == ENAMETOOLONG && os::NameTooLong(m_path) ? WriteFate::Lost : WriteFate::Failed,
               m_handle ? ReasonOfResult(result, error, sqlite3_errmsg(m_handle)) : "out of memory"};
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
  };
  for (int attempt = 0; attempt < kMaxOpens; ++attempt) {
    int result = sqlite3_open(path, &m_handle);
    bool created = false;
    if (result != SQLITE_OK) {
      fail(result);
      // Again with explicit read-write and create flags; the files set
      // aside stay locked (see RetireHandle).
      result = sqlite3_open_v2(path, &m_handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      created = true;
    }
    if (result != SQLITE_OK) {
      fail(result);
      // SQLite refuses such a path before any call that would say why.
      if (WriteProblem tooLong = PathLimitProblem(m_path)) failure = std::move(tooLong);
      return failure;
    }
    RecordOpenFile();
    if (m_openFile.present) {
      sqlite3_extended_result_codes(m_handle, 1);
      sqlite3_busy_handler(m_handle, &DatabaseFileGuard::WaitForLock, this);
      if (created) RunSettings(m_handle, kCreateSettings);
      return {};
    }
    // Renamed away between SQLite's open and the look at the path: reading
    // it could play the journal of the file now at the path into it.
    CloseHandle();
  }
  return {WriteFate::Failed, "another process keeps replacing it"};
}

DatabaseFileGuard::State DatabaseFileGuard::OpenUnderLock(const os::FileLock& lock) {
  if (lock.Held()) {
    RemoveUnfinishedFreshFiles();
    SetAsideUnusableFiles();
  }
  if (const WriteProblem failure = OpenHandle()) {
    m_openProblem = {failure.fate, "it cannot be opened (" + failure.reason + ")"};
    if (!m_client.ReportsMuted())
      ReportOnce("cannot open " + m_path + ": " + failure.reason +
                 (failure.fate == WriteFate::Lost
                      ? "; nothing is learned"
                      : "; it is opened again at the next write, and picks are kept until then"));
    return State::Ready;
  }
  m_openProblem = {};
  State state = State::Ready;
  if (CheckOpenFile(lock, state)) return state;
  RunSettings(m_handle, kOpenSettings);
  return state;
}

bool DatabaseFileGuard::CheckOpenFile(const os::FileLock& lock, State& state) {
  std::string problem;
  const int checked = QuickCheck(m_handle, problem);
  // A check cut short by what passes (another process's lock, no memory or
  // descriptor left, a full disk) found nothing: the file stays where it is,
  // in use, and is checked again before a later statement.
  const WriteProblem why = checked == SQLITE_OK || IsDamage(checked) ? WriteProblem{} : ProblemOf(checked);
  const bool unanswered = why && why.fate != WriteFate::Lost;
  state = unanswered ? State::Unchecked : State::Ready;
  if (unanswered && why.fate != WriteFate::HeldBack)
    ReportOnce(m_path + " cannot be checked now (" + why.reason +
               "): it stays as it is and is checked again later");
  if (!IsDamage(checked) && state == State::Ready && m_pSchema != nullptr)
    problem = FindForeignTable(m_handle, *m_pSchema);
  if (problem.empty()) return false;
  if (!lock.Held()) {
    ReportOnce(m_path + " is damaged (" + problem + ") and cannot be moved aside: cannot lock " +
               FolderOf(m_path) + ": " + lock.Problem());
    return false;
  }
  if (m_nSetAsides >= kMaxSetAsides || !SetAsideDamaged(problem)) return false;
  // The fresh database is at the path now.
  state = OpenUnderLock(lock);
  return true;
}

bool DatabaseFileGuard::SetAsideDamaged(const std::string& reason) {
  ++m_nSetAsides;
  auto fail = [&](const std::string& why) {
    ReportOnce(m_path + " is damaged (" + reason + ") and cannot be moved aside: " + why);
    return false;
  };
  // Writers of other processes wait while the rows are read, so that none of
  // their writes lands in the old file afterwards. A file that SQLite cannot
  // read as a database takes no write from anyone anyway.
  ArmWait();
  const int begin = sqlite3_exec(m_handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (IsBusy(begin)) return fail(sqlite3_errstr(begin));
  auto endRead = [&] {
    if (begin == SQLITE_OK) sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
  };

  const std::string fresh = m_path + ".fresh-" + std::to_string(getpid());
  auto removeFresh = [&] {
    std::remove(fresh.c_str());
    std::remove((fresh + "-journal").c_str());
  };
  removeFresh();
  std::string problem = "out of memory";
  int64_t rows = -1;
  sqlite3* freshHandle = nullptr;
  if (sqlite3_open_v2(fresh.c_str(), &freshHandle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
      SQLITE_OK) {
    RunSettings(freshHandle, kCreateSettings);
    rows = m_pSchema != nullptr ? CarryRows(m_handle, freshHandle, *m_pSchema, problem) : 0;
  } else if (freshHandle != nullptr) {
    problem = sqlite3_errmsg(freshHandle);
  }
  sqlite3_close_v2(freshHandle);
  auto giveUp = [&](const std::string& why) {
    removeFresh();
    endRead();
    return fail(why);
  };
  if (rows < 0) return giveUp(problem);

  // The fresh database takes the place of the damaged one in one rename, so
  // that the path never lacks a database; the damaged one keeps its content
  // under a second name. Where the file system has no hard links, it is
  // renamed first. Each step that fails puts back what the steps before
  // moved, so that the files stay as they were.
  const std::string aside = os::AsideName(m_path);
  const bool linked = link(m_path.c_str(), aside.c_str()) == 0;
  if (!linked && std::rename(m_path.c_str(), aside.c_str()) != 0) return giveUp(std::strerror(errno));
  auto putBackDatabase = [&] {
    if (linked) {
      std::remove(aside.c_str());
    } else {
      std::rename(aside.c_str(), m_path.c_str());
    }
  };
  // A journal left beside the fresh database would be played into it.
  const std::string journal = m_path + "-journal";
  const std::string asideJournal = aside + "-journal";
  struct stat status {};
  const bool withJournal = lstat(journal.c_str(), &status) == 0;
  if (withJournal && std::rename(journal.c_str(), asideJournal.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    putBackDatabase();
    return giveUp(why);
  }
  if (std::rename(fresh.c_str(), m_path.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    if (withJournal) std::rename(asideJournal.c_str(), journal.c_str());
    putBackDatabase();
    return giveUp(why);
  }
  RetireHandle(begin == SQLITE_OK);
  os::HeldLines::Say(m_path + " is damaged (" + reason + "): moved aside to " + aside + ", " +
                     std::to_string(rows) + (rows == 1 ? " row" : " rows") + " kept in a fresh database");
  return true;
}

void DatabaseFileGuard::RecordOpenFile() {
  m_openFile = os::FileIdentity::AtPath(m_path);
  // SQLite knows which file it opened: when the path no longer leads to it
  // (renamed over between its open and the look above), what the look found
  // is another file.
  int moved = 0;
  if (sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0) {
    m_openFile = {};
  }
}

bool DatabaseFileGuard::IsFileAtPath() const {
  return m_openFile.present && os::FileIdentity::AtPath(m_path) == m_openFile;
}

DatabaseFileGuard::GiveWay DatabaseFileGuard::Reopen(GiveWayReason reason) {
  // Damage that the open file gives way for is dealt with here, whatever comes of it.
  const State before = m_state == State::Damaged ? State::Ready : m_state;
  State after = before;
  m_state = State::GivingWay;
  // Cut short by memory that ran out, the guard must not stay giving way:
  // every later statement would run unguarded, a write on a file set aside
  // or on tables never made. What is open then is checked before the next
  // statement, and its tables are made before the next write.
  const UndoOnUnwind unwound([this] {
    m_state = m_handle != nullptr ? State::Unchecked : State::Ready;
    m_bTablesMissing = true;
  });
  GiveWay outcome;
  {
    const os::FileLock lock = LockFolder();
    const bool ours = m_handle != nullptr && IsFileAtPath();
    if (!lock.Held()) {
      // Tried again at the next statement; an unchecked file stays so.
      if (reason == GiveWayReason::Damaged) after = State::Damaged;
      outcome.lockProblem = LockProblem(lock);
      if (m_handle == nullptr)
        m_openProblem = {outcome.lockProblem.fate, "it cannot be opened: " + outcome.lockProblem.reason};
    } else if (ours && reason == GiveWayReason::Damaged) {
      outcome.changed = m_nSetAsides < kMaxSetAsides && SetAsideDamaged(m_strDamage);
      if (outcome.changed) after = OpenUnderLock(lock);
    } else if (ours && reason == GiveWayReason::Unchecked) {
      outcome.changed = CheckOpenFile(lock, after);
      if (!outcome.changed && after == State::Ready) {
        RunSettings(m_handle, kOpenSettings);
        // Checked at last: ready as a fresh one is.
        outcome.changed = true;
      }
    } else if (!ours || reason == GiveWayReason::ReadOnly ||
               !DescribeUnusableFile(m_path + "-journal").empty()) {
      // Another process has put a fresh database in place of the open one,
      // the journal cannot be used, or the file opened for reading only
      // takes writes now: what stands at the path now serves.
      CloseHandle();
      after = OpenUnderLock(lock);
      outcome.changed = true;
    }
  }
  outcome.changed = outcome.changed && m_handle != nullptr;
  if (outcome.changed) {
    outcome.tablesRefusal = MakeTables();
    m_bTablesMissing = static_cast<bool>(outcome.tablesRefusal);
  }
  m_state = after;
  return outcome;
}

WriteProblem DatabaseFileGuard::MakeTables() {
  if (!m_onFreshDatabase) return {};
  const State before = m_state;
  m_state = State::GivingWay;
  m_making = Making{};
  // Cut short by memory that ran out, the tables are made before the next
  // write, as after any making that failed.
  const UndoOnUnwind unwound([this, before] {
    m_state = before;
    m_making.reset();
    m_bTablesMissing = true;
  });
  WriteProblem refusal;
  if (os::WriteOutcomes::Counting()) {
    const os::WriteOutcomes making;
    refusal = m_onFreshDatabase();
    if (refusal) making.HandOnFailures();
  } else {
    refusal = m_onFreshDatabase();
  }
  m_state = before;
  const Making making = *std::exchange(m_making, std::nullopt);
  // Told only as the making says: a write of it that failed may have noted
  // its fate for a table that is made, which is none of the refused write's.
  if (refusal && refusal.fate != WriteFate::Told && making.readFailure)
    refusal.reason += " (" + *making.readFailure + ")";
  return refusal;
}

DatabaseFileGuard::Admission DatabaseFileGuard::BeforeStatement(bool write) {
  if (m_state == State::GivingWay || m_path.empty()) return {};
  const auto refuse = [](WriteProblem problem) { return Admission{false, std::move(problem)}; };
  // The tables are made at most once in a statement: what giving way made
  // of them stands for the statement.
  bool tablesTried = false;
  WriteProblem tablesRefusal;
  const auto giveWay = [&](GiveWayReason reason) {
    GiveWay outcome = Reopen(reason);
    if (outcome.changed) {
      tablesTried = true;
      tablesRefusal = outcome.tablesRefusal;
    }
    return outcome;
  };
  if (m_handle == nullptr) {
    // The path may serve again (a folder set up since, space freed, a
    // descriptor let go); a write that still finds none fails as one that
    // may pass.
    if (!write) return {};
    giveWay(GiveWayReason::Closed);
    if (m_handle == nullptr) return {};
  }
  // Inside a transaction its own statements end it first.
  if (!sqlite3_get_autocommit(m_handle)) return {};
  const auto cannotFollow = [&](const WriteProblem& lock) {
    return refuse({lock.fate, "it was moved aside, and the path cannot be followed: " + lock.reason});
  };
  if (m_state == State::Damaged) {
    // Another process may have set it aside meanwhile (see below).
    const GiveWay outcome = giveWay(GiveWayReason::Damaged);
    if (outcome.changed || m_handle == nullptr || IsFileAtPath()) return {};
    return cannotFollow(outcome.lockProblem);
  }
  // A write to a file set aside would be lost. A read there would see old
  // rows, and worse: a writer of the new file keeps its journal under the
  // same name as the old file's, and SQLite, starting a read of the old file
  // with no write lock on it, would take that journal for one left by a crash
  // and play it into the old file, deleting it under the writer. The process
  // that set the old file aside holds a write lock on it until it ends, but
  // one that found it damaged on its own may not. So the statement runs on
  // the file at the path, or not at all.
  if (!IsFileAtPath()) {
    const GiveWay outcome = giveWay(GiveWayReason::Moved);
    if (outcome.changed || m_handle == nullptr || IsFileAtPath()) return {};
    return cannotFollow(outcome.lockProblem);
  }
  if (m_state == State::Unchecked) giveWay(GiveWayReason::Unchecked);
  if (write && m_state == State::Ready && ReadOnlyFileTakesWrites()) giveWay(GiveWayReason::ReadOnly);
  if (write && m_bTablesMissing && m_handle != nullptr && m_state == State::Ready) {
    if (!tablesTried) {
      tablesRefusal = MakeTables();
      m_bTablesMissing = static_cast<bool>(tablesRefusal);
    }
    if (tablesRefusal) return refuse(tablesRefusal);
  }
  return {};
}

bool DatabaseFileGuard::ReadOnlyFileTakesWrites() const {
  if (m_handle == nullptr || sqlite3_db_readonly(m_handle, "main") != 1) return false;
  // Asked without opening the file: closing a descriptor on it would drop
  // every lock this process holds on it, SQLite's own included.
  return faccessat(AT_FDCWD, m_path.c_str(), W_OK, AT_EACCESS) == 0;
}

WriteProblem DatabaseFileGuard::LockProblem(const os::FileLock& lock) const {
  if (lock.GetResult() == os::FileLock::Result::Busy)
    return {WriteFate::HeldBack, "another process holds the lock on " + FolderOf(m_path)};
  return {FateOfError(lock.Error(), FolderOf(m_path)),
          "cannot lock " + FolderOf(m_path) + ": " + lock.Problem()};
}

WriteProblem DatabaseFileGuard::JournalProblem(int result, int systemError) const {
  // A removal that finds nothing at the journal's path (SQLite's own code
  // for it): the folder was moved away for a moment with the journal in it,
  // which comes back with the folder and rolls the write back. It passes as
  // any removal that failed does.
  const bool removal = result == SQLITE_IOERR_DELETE || result == SQLITE_IOERR_DELETE_NOENT;
  const bool readOnly =
      (result & 0xff) == SQLITE_READONLY && m_handle != nullptr && sqlite3_db_readonly(m_handle, "main") == 0;
  const bool badDescriptor = (result & 0xff) == SQLITE_IOERR && systemError == EBADF;
  if (m_path.empty() || (!removal && !readOnly && !badDescriptor)) return {};
  const std::string journal = m_path + "-journal";
  // SQLite does not keep the system's reason of a removal that failed, but
  // for the one its code names.
  if (removal)
    return {WriteFate::Failed,
            "its journal " + journal + " cannot be removed" +
                (result == SQLITE_IOERR_DELETE_NOENT ? std::string(" (") + std::strerror(ENOENT) + ")" : "")};
  // The journal as it is now says whether to name it: one that may not be
  // written. One that is gone (SQLite removes an empty journal it could not
  // write) or may be written now leaves the failure as SQLite gave it, with
  // the fate it has of itself (see FateOfResult).
  if (faccessat(AT_FDCWD, journal.c_str(), W_OK, AT_EACCESS) == 0) return {};
  const int refused = errno;
  if (refused != EACCES && refused != EPERM && refused != EROFS) return {};
  return {WriteFate::Failed,
          "its journal " + journal + " may not be written (" + std::strerror(refused) + ")"};
}

WriteProblem DatabaseFileGuard::ProblemOf(int result, const std::string& message) const {
  // Taken whatever it is judged with: a later failure has a reason of its own.
  const int writeError = std::exchange(t_writeError, 0);
  int error = m_handle != nullptr ? sqlite3_system_errno(m_handle) : 0;
  if (error == 0 && (result & 0xff) == SQLITE_IOERR) error = writeError;
  if (WriteProblem journal = JournalProblem(result, (result & 0xff) == SQLITE_IOERR ? error : 0))
    return journal;
  // SQLite opens a database file that it may not write for reading only,
  // and says of it only that the database is read-only. Whether the file
  // system takes no writes is asked as ReadOnlyFileTakesWrites asks, without
  // opening the file: there a change of its mode, which the reason would
  // send the user to, is in vain.
  if (result == SQLITE_READONLY && m_handle != nullptr && sqlite3_db_readonly(m_handle, "main") == 1) {
    const bool mountReadOnly = faccessat(AT_FDCWD, m_path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EROFS;
    return {WriteFate::Failed,
            mountReadOnly ? "the file system it is on is read-only" : "the file itself is read-only"};
  }
  return {FateOfResult(result, error), ReasonOfResult(result, error, message)};
}

bool DatabaseFileGuard::RecoverFrom(int result) {
  if (m_state == State::GivingWay || m_handle == nullptr) return false;
  const bool damage = IsDamage(result);
  // Written to a file moved aside, or given up waiting for a lock on it.
  const bool moved = result == SQLITE_READONLY_DBMOVED || !IsFileAtPath();
  const bool unusable =
      ((result & 0xff) == SQLITE_IOERR || (result & 0xff) == SQLITE_CANTOPEN) &&
      (!DescribeUnusableFile(m_path).empty() || !DescribeUnusableFile(m_path + "-journal").empty());
  if (!damage && !moved && !unusable) return false;
  if (!sqlite3_get_autocommit(m_handle)) {
    // The caller rolls its transaction back; the file gives way before the
    // next statement.
    if (damage) NoteResult(result);
    return false;
  }
  if (damage) m_strDamage = sqlite3_errmsg(m_handle);
  return Reopen(damage  ? GiveWayReason::Damaged
                : moved ? GiveWayReason::Moved
                        : GiveWayReason::Unusable)
      .changed;
}

void DatabaseFileGuard::NoteResult(int result) {
  // While the file gives way, what is open is new: a statement on it finds
  // the damage again.
  if (!IsDamage(result) || m_handle == nullptr || m_state == State::GivingWay) return;
  m_state = State::Damaged;
  m_strDamage = sqlite3_errmsg(m_handle);
}
