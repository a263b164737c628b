// User defaults over a property-list file.
#include "platform/foundation/UserDefaults.h"

#include <cstdio>
#include <system_error>

#include "platform/foundation/Folders.h"
#include "platform/foundation/SharedInstance.h"

namespace tavrini::platform {

namespace {

SharedInstance<UserDefaults>& Standard() {
  static SharedInstance<UserDefaults> instance(
      [] { return std::make_unique<UserDefaults>(UserDefaultsFile()); });
  return instance;
}

}  // namespace

UserDefaults::UserDefaults(std::filesystem::path file) : m_file(std::move(file)) {
  m_values.mutableDictionary();
  std::error_code ec;
  if (!std::filesystem::exists(m_file, ec)) return;
  std::string error;
  std::optional<PlistValue> stored = ReadPropertyList(m_file, error);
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
    ok = WritePropertyList(m_file, m_values, PlistFormat::Xml, error);
  }
  if (!ok) std::fprintf(stderr, "tavrini: cannot save user defaults: %s\n", error.c_str());
  return ok;
}

}  // namespace tavrini::platform
