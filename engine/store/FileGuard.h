// The guard of "UserData.db" among processes that share it: it opens the file
// at the path and checks it, watches that the file open is still the one at
// the path, sets a damaged or unusable file aside for a fresh database under
// the lock on its folder (so that one process does it), and follows the path
// to what another process put there. Every wait for another process (the
// folder's lock, SQLite's busy wait) ends by the statement's deadline, cut to
// the thread's tavrini::os::WaitBudget. It decides, once for each failure,
// why a write did not reach the file and what becomes of it (a WriteProblem,
// handed up as it is), and says its lines (tavrini::os::HeldLines).
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/DamagedFile.h"
#include "engine/store/SqlResults.h"
#include "os/FileIdentity.h"
#include "os/FileLock.h"
#include "os/HeldElsewhere.h"
#include "os/WaitBudget.h"

// Why the open database gives way to what stands at the path.
enum class GiveWayReason {
  Damaged,    // SQLite found the open file damaged: it is set aside, unless
              // another process has done so already
  Moved,      // the open file is no longer the one at the path
  Unusable,   // the file or its journal at the path is none SQLite can use
  Closed,     // no database is open, and the path may serve again
  Unchecked,  // another process held the file locked when it was opened, or
              // memory, a descriptor or disk space ran short, so that it could
              // not be checked yet
  ReadOnly,   // the file was opened for reading only, and takes writes now
};

class DatabaseFileGuard {
 public:
  // What the guard asks of the connection it serves.
  class Client {
   public:
    virtual ~Client() = default;
    // Before the handle closes or is retired: no statement of it may stay.
    virtual void DropStatements() = 0;
    // Whether the user was told already why the file cannot be written (a
    // start that could not make its folder): an open that fails for it says
    // nothing more.
    virtual bool ReportsMuted() const = 0;
  };

  explicit DatabaseFileGuard(Client& client) : m_client(client) {}
  // The client closes the guard first (Close), while its statements can
  // still be dropped; this only lets go of what is left.
  ~DatabaseFileGuard();
  DatabaseFileGuard(const DatabaseFileGuard&) = delete;
  DatabaseFileGuard& operator=(const DatabaseFileGuard&) = delete;

  // How long a statement waits for a lock that another process holds, when
  // no WaitBudget of the thread ends its wait sooner.
  static constexpr int kBusyTimeoutMs = 5000;

  // Opens (creating when missing) the file at `path`, closing any database
  // open before, under the lock on its folder. What cannot serve as the
  // database is set aside and a fresh one made in its place. A file that
  // another process holds locked until the deadline is checked at the first
  // statement that finds it free.
  void Open(const std::string& path);
  // Closes the database and lets go of the files set aside.
  void Close();
  sqlite3* Handle() const { return m_handle; }
  const std::string& Path() const { return m_path; }
  // True while the open database could not be checked yet (Unchecked).
  bool ChecksPending() const { return m_handle != nullptr && m_state == State::Unchecked; }

  // The tables of the database: checked at every open, and made in a fresh
  // database, with the rows that still read of the one it replaces.
  void SetSchema(const UserSchema* schema) { m_pSchema = schema; }
  // Called when a database is ready for statements that was not at the open:
  // a fresh one in place of a damaged one, the one another process put at the
  // path, one opened again after no database could be, or the one the open
  // found locked, once it was checked. The tables are made in it where
  // missing; it returns none when they are all there, else the refusal of
  // the write that waits for them: Told when a write of the making noted
  // its fate and told its line (handed on to that write, if any), else a
  // problem of its own, to whose reason the guard adds why a read of the
  // making failed.
  void SetOnFreshDatabase(std::function<WriteProblem()> callback) { m_onFreshDatabase = std::move(callback); }
  // The tables could not all be made (a full disk, no descriptor left): they
  // are made before the next write, which is not run while they cannot be;
  // what kept them from being made is what becomes of that write.
  void NoteTablesMissing() { m_bTablesMissing = true; }
  // Why no database is open, for the line of a write that finds none, and
  // what becomes of that write; none while one is.
  const WriteProblem& OpenProblem() const { return m_openProblem; }
  // What a statement that failed with `result` (SQLite's `message` of it, if
  // any) means for a write: its fate and reason, decided here once from the
  // failure itself. A journal that SQLite may not write (it opens one for
  // reading only, and its first write to it fails with EBADF) or remove is a
  // permission, which passes once the journal goes or its mode changes; one
  // look at the journal names it in the reason where it is still there.
  WriteProblem ProblemOf(int result, const std::string& message = "") const;

  // A write reached the file: the guard's lines may be said again.
  void NoteWriteSucceeded() { m_strLastReport.clear(); }
  void SetBusyTimeout(int milliseconds) { m_nBusyTimeoutMs = milliseconds; }
  // Starts the wait of a statement about to run.
  void ArmWait();
  // A write ran to its end (a statement outside a transaction, or the commit
  // of one): SQLite had the database's write lock, so the statements after it
  // wait for other processes again (see m_busy). A read proves nothing: it
  // runs beside another process's write transaction.
  void NoteWriteHadLock() { m_busy.End(tavrini::os::HeldElsewhere::Outcome::Had); }

  // Whether a statement may run, and when not, what becomes of a write
  // refused: its fate and reason, or Told when what refused it (a write of
  // the tables' making that failed) noted its fate and told its line already.
  struct Admission {
    bool run = true;
    WriteProblem refusal;
  };
  // Before each statement: replaces a database found damaged since, follows
  // the path when the open file is no longer there (another process has set
  // it aside), checks a database the open found locked, and before a write
  // opens the path again when no database is open or the file was opened
  // for reading only and takes writes now, and makes the tables that could
  // not be made, once in a statement. Refused when the statement must not
  // run: the open file was set aside and the one at the path cannot be had
  // now, or the tables still cannot be made. A read on a file set aside
  // could take the journal of the new file's writer for its own (see
  // BeforeStatement), a write would be lost.
  Admission BeforeStatement(bool write);
  // A read failed for `reason`: one of the tables' making is said in the
  // line of the write that the making refuses.
  void NoteReadFailure(const std::string& reason) {
    if (m_making) m_making->readFailure = reason;
  }
  // Called with the result of a failed statement. Damage (malformed, not a
  // database) sets the file aside for a fresh database; a file moved aside
  // under the connection, or a journal that is no file, is followed or set
  // aside. True when the statement may be run again on what is open now.
  bool RecoverFrom(int result);
  // Damage seen where no statement can be run again (a step of a read in
  // progress): the database is replaced before the next statement.
  void NoteResult(int result);

 private:
  // The end of the current statement's wait.
  std::chrono::steady_clock::time_point Deadline() const;
  // Busy handler: waits a little more unless the statement's deadline passed.
  static int WaitForLock(void* guard, int attempts);
  tavrini::os::FileLock LockFolder();
  // One line on standard error, unless it is the last one printed and no
  // write has succeeded since.
  void ReportOnce(const std::string& message);
  // What the open database is to the statements that come.
  enum class State {
    Ready,      // checked (or none is open)
    Unchecked,  // not checked yet: held elsewhere, or short of memory (GiveWayReason::Unchecked)
    Damaged,    // found damaged where no statement could give way: replaced before the next
    GivingWay,  // Reopen is at work: the statements it runs (the fresh database's tables) run as they are
  };

  // Opens m_strPath. With `lock` held, what stands at the path or its journal
  // that is no file, and a database that is damaged or holds a table of ours
  // with other columns, are set aside first. Ready, or Unchecked when the
  // check could not run (see CheckOpenFile).
  State OpenUnderLock(const tavrini::os::FileLock& lock);
  // Opens the handle on m_strPath, creating the file when missing; when it
  // cannot, why (the system's reason where it is known) and what that means
  // for a write: lost only when the path as given is longer than SQLite or
  // the system takes. One that only a link on the way makes too long passes:
  // the link may be pointed elsewhere.
  WriteProblem OpenHandle();
  // True when the open file was opened for reading only, and the file at
  // the path may be opened for writing now.
  bool ReadOnlyFileTakesWrites() const;
  // What the lock on the folder, not had, means for a write: its reason and
  // fate (held back while another process holds it).
  WriteProblem LockProblem(const tavrini::os::FileLock& lock) const;
  // The journal named as the cause of SQLite's `result`: one it could not
  // remove, or one that may not be written, as one look at it finds it now;
  // none when the failure is none of the journal's, or the journal is gone
  // or may be written since.
  WriteProblem JournalProblem(int result, int systemError) const;
  // Checks the open database (quick_check, our tables' columns) and sets it
  // aside when it fails them. Without an answer (another process holds the
  // file past the wait, or memory, a descriptor or disk space ran short) it
  // stays where it is, Unchecked, with one line unless it was held. True
  // when a database other than the one checked took its place; `state` is
  // what is open then.
  bool CheckOpenFile(const tavrini::os::FileLock& lock, State& state);
  void SetAsideUnusableFiles();
  void RemoveUnfinishedFreshFiles() const;
  // Under the lock, with the damaged database open: reads its rows into a
  // fresh database, which takes its place at the path by rename while the
  // old file keeps its content at "<path>.damaged-TIME". Other processes are
  // kept from writing into the old file meanwhile; their writes then fail as
  // written to a moved file, and they follow. False when it could not be
  // done; the files are then as they were.
  bool SetAsideDamaged(const std::string& reason);
  // What giving way came to.
  struct GiveWay {
    // Another database is open after it (or the one open was checked at
    // last), and its tables were made where missing.
    bool changed = false;
    // Why the folder's lock was not had, and what that means for a write.
    WriteProblem lockProblem;
    // The tables of what is open now could not all be made: the refusal of
    // the write being tried (see MakeTables); none when they were.
    WriteProblem tablesRefusal;
  };
  // Under the lock: gives the open database way for `reason`.
  GiveWay Reopen(GiveWayReason reason);
  void CloseHandle();
  // Runs m_onFreshDatabase on the database open now; none when every table
  // is there, else the refusal of the write being tried, as the making gives
  // it, with the reason of a read of what it made that failed. What the
  // making wrote is not that write's.
  WriteProblem MakeTables();
  // The handle of a file just set aside is kept with its write lock until the
  // guard closes (without one it is only closed); see BeforeStatement.
  void RetireHandle(bool holdsWriteLock);
  void ReleaseRetiredHandles();
  // True while the file at m_strPath is the one open.
  bool IsFileAtPath() const;
  // The identity of the file SQLite has open; none when the path no longer
  // leads to it.
  void RecordOpenFile();

  Client& m_client;
  std::string m_path;
  sqlite3* m_handle = nullptr;
  tavrini::os::FileIdentity m_openFile;
  std::vector<sqlite3*> m_retiredHandles;
  const UserSchema* m_pSchema = nullptr;
  std::function<WriteProblem()> m_onFreshDatabase;
  bool m_bTablesMissing = false;
  WriteProblem m_openProblem{WriteFate::Failed, "it is not open"};
  int m_nBusyTimeoutMs = kBusyTimeoutMs;
  std::chrono::steady_clock::time_point m_statementDeadline;
  // Where SQLite's busy wait of the current statement ends: once a whole
  // wait for the database ran out, the statements after it do not wait until
  // a write has the lock again: another process that keeps the database past
  // a second (a shell holding a transaction) would otherwise hold back every
  // keystroke and pick for its whole budget.
  std::chrono::steady_clock::time_point m_busyDeadline;
  tavrini::os::HeldElsewhere m_busy;
  State m_state = State::Ready;
  // SQLite's account of the damage found last.
  std::string m_strDamage;
  // Damaged databases this process tried to set aside.
  int m_nSetAsides = 0;
  // What the statements of the tables' making met, while it runs: why the
  // last read failed (it reads what it made).
  struct Making {
    std::optional<std::string> readFailure;
  };
  std::optional<Making> m_making;
  std::string m_strLastReport;
};
