// A map from byte-string keys to record pointers. The map never owns the
// records: whoever fills it frees them, walking the entries through Entries().
#pragma once

#include <map>
#include <memory>
#include <string>

template <typename R>
class MapParameter {
 public:
  using Inner = std::map<std::string, R*>;

  MapParameter() : m_pMap(std::make_unique<Inner>()) {}
  virtual ~MapParameter() = default;
  MapParameter(const MapParameter&) = delete;
  MapParameter& operator=(const MapParameter&) = delete;

  virtual bool Insert(const std::string& key, R* const& value) { return m_pMap->emplace(key, value).second; }

  virtual bool Update(const std::string& key, R* const& value) {
    auto it = m_pMap->find(key);
    if (it == m_pMap->end()) return false;
    it->second = value;
    return true;
  }

  virtual void Set(const std::string& key, R* const& value) { (*m_pMap)[key] = value; }

  // Removes the entry; the result is false whether or not there was one.
  virtual bool Delete(const std::string& key) {
    m_pMap->erase(key);
    return false;
  }

  virtual bool IsExist(const std::string& key) const { return m_pMap->count(key) != 0; }

  virtual bool Clear() {
    m_pMap->clear();
    return true;
  }

  virtual R* Get(const std::string& key) const {
    auto it = m_pMap->find(key);
    return it == m_pMap->end() ? nullptr : it->second;
  }

  // Address of the stored pointer, valid until the entry is removed.
  virtual R** GetPtr(const std::string& key) {
    auto it = m_pMap->find(key);
    return it == m_pMap->end() ? nullptr : &it->second;
  }
  virtual R** GetValuePtr(const std::string& key) { return GetPtr(key); }

  virtual int GetCount() const { return static_cast<int>(m_pMap->size()); }

  // Entries in byte-wise key order, for the owner that frees the records.
  const Inner& Entries() const { return *m_pMap; }

 private:
  std::unique_ptr<Inner> m_pMap;
};
