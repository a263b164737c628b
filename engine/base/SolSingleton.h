// Process-wide instances of the engine managers: created on first use,
// released explicitly when the engine shuts down. Engine work runs on one
// thread, so there is no lock.
#pragma once

template <typename T>
class SolSingleton {
 public:
  SolSingleton() = delete;

  static T* Singleton() {
    if (m_pSingleInstance == nullptr) {
      m_pSingleInstance = new T();
    }
    return m_pSingleInstance;
  }

  static void Release() {
    T* instance = m_pSingleInstance;
    m_pSingleInstance = nullptr;
    delete instance;
  }

  // The instance if one exists, without creating it.
  static T* Peek() { return m_pSingleInstance; }

 private:
  static inline T* m_pSingleInstance = nullptr;
};
