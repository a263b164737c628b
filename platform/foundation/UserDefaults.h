// User defaults: a dictionary of named values kept in memory and saved as a
// property list. Reads of a missing key answer 0, false or nothing; a file
// that is not a property list counts as empty and is replaced at the next
// save. A file that cannot be read (no access to it, no descriptor left) is
// never saved over: the values set meanwhile are saved over what it holds
// once it can be read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace tavrini::platform {

class UserDefaults {
 public:
  // Loads `file` when it exists.
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  // The process's defaults, kept in UserDefaultsFile(), created on first use.
  static UserDefaults& standard();
  // Drops the process's defaults without saving; the next `standard()` reads
  // the file again (as a new process would).
  static void resetStandard();

  void setObject(const std::string& key, PlistValue value);
  void setInteger(const std::string& key, std::int64_t value) { setObject(key, PlistValue(value)); }
  void setBool(const std::string& key, bool value) { setObject(key, PlistValue(value)); }
  void removeObject(const std::string& key);

  // A copy of the value under `key`, or nothing.
  std::optional<PlistValue> objectForKey(const std::string& key) const;
  // 0 / false when nothing is stored; other types are converted as PlistValue does.
  std::int64_t integerForKey(const std::string& key) const;
  bool boolForKey(const std::string& key) const;

  // Writes every value to the file atomically. False, with a line on
  // standard error, when the file cannot be written, or could not be read
  // and still cannot; the values stay in memory.
  bool synchronize();

  const std::filesystem::path& file() const { return m_file; }

 private:
  std::filesystem::path m_file;
  mutable std::mutex m_mutex;
  PlistValue m_values;  // always a dictionary
  // Why the file could not be read, while it has not been; the values set
  // since (nothing for a key removed) go over what it holds once it is.
  std::optional<std::string> m_unread;
  std::map<std::string, PlistValue> m_setUnread;
  bool m_toldUnsaved = false;
};

}  // namespace tavrini::platform
