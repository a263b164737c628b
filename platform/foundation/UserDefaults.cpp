// User defaults over a property-list file.
#include "platform/foundation/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/foundation/Files.h"
#include "platform/foundation/Folders.h"
#include "platform/foundation/SharedInstance.h"

namespace tavrini::platform {

namespace {

SharedInstance<UserDefaults>& Standard() {
  static SharedInstance<UserDefaults> instance(
      [] { return std::make_unique<UserDefaults>(UserDefaultsFile()); });
  return instance;
}

// The bytes of `file`; nothing when there is none, or when it cannot be
// read, with the system's reason in `unread`.
std::optional<std::string> ReadDefaults(const std::filesystem::path& file,
                                        std::optional<std::string>& unread) {
  unread.reset();
  int error = 0;
  std::optional<std::string> bytes = ReadWholeFile(file, error);
  // ENOTDIR: a file in the place of a folder on the way, so none at the path.
  if (!bytes && error != ENOENT && error != ENOTDIR) unread = std::strerror(error);
  return bytes;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : m_file(std::move(file)) {
  m_values.mutableDictionary();
  const std::optional<std::string> bytes = ReadDefaults(m_file, m_unread);
  if (!bytes) {
    if (!m_unread) return;
    // What the user chose stays in the file, which no save replaces until
    // it can be read (another user's, no descriptor left for now).
    std::fprintf(stderr,
                 "tavrini: cannot read user defaults %s: %s; the settings start from their defaults, and the "
                 "file is not saved over until it can be read\n",
                 m_file.c_str(), m_unread->c_str());
    return;
  }
  std::optional<PlistValue> stored = ParsePropertyList(*bytes);
  if (stored && stored->isDictionary()) {
    m_values = std::move(*stored);
  } else {
    // Settings are not worth failing over: start afresh, the next save replaces the file.
    std::fprintf(stderr, "tavrini: ignoring damaged user defaults %s\n", m_file.c_str());
  }
}

UserDefaults& UserDefaults::standard() {
  return Standard().get();
}

void UserDefaults::resetStandard() {
  Standard().reset();
}

void UserDefaults::setObject(const std::string& key, PlistValue value) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_unread) m_setUnread[key] = value;
  if (value.isNone()) {
    m_values.mutableDictionary().erase(key);
  } else {
    m_values.mutableDictionary()[key] = std::move(value);
  }
}

void UserDefaults::removeObject(const std::string& key) {
  setObject(key, PlistValue());
}

std::optional<PlistValue> UserDefaults::objectForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const PlistValue* value = m_values.find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const PlistValue* value = m_values.find(key);
  return value != nullptr ? value->integerValue() : 0;
}

bool UserDefaults::boolForKey(const std::string& key) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  const PlistValue* value = m_values.find(key);
  return value != nullptr && value->boolValue();
}

bool UserDefaults::synchronize() {
  std::string error;
  bool ok = false;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_unread) {
      std::optional<std::string> unread;
      const std::optional<std::string> bytes = ReadDefaults(m_file, unread);
      if (unread) {
        if (!m_toldUnsaved) {
          std::fprintf(stderr,
                       "tavrini: cannot save user defaults: %s still cannot be read (%s), and a save would "
                       "replace what it holds; the settings hold until the keyboard ends\n",
                       m_file.c_str(), unread->c_str());
          m_toldUnsaved = true;
        }
        return false;
      }
      // Readable now (or gone): what it holds, with what was set since over it.
      std::optional<PlistValue> stored = bytes ? ParsePropertyList(*bytes) : std::nullopt;
      PlistValue values;
      values.mutableDictionary();
      if (stored && stored->isDictionary()) values = std::move(*stored);
      for (auto& [key, value] : m_setUnread) {
        if (value.isNone()) {
          values.mutableDictionary().erase(key);
        } else {
          values.mutableDictionary()[key] = std::move(value);
        }
      }
      m_values = std::move(values);
      m_unread.reset();
      m_setUnread.clear();
    }
    ok = WritePropertyList(m_file, m_values, PlistFormat::Xml, error);
  }
  if (!ok) std::fprintf(stderr, "tavrini: cannot save user defaults: %s\n", error.c_str());
  return ok;
}

}  // namespace tavrini::platform
