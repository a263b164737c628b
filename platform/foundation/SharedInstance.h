// One-time initialisation of a process-wide instance. The first `get` creates
// the object, also when several threads ask at once; later calls return the
// same object. Unlike a function-local static, the instance can be dropped
// (`reset`), so that tests start each case from a fresh one. One whose
// instance does work when it goes (the keyboard's model) is itself held in an
// os::NeverDestroyed and reset by the program before main returns: dropped
// while static objects are destroyed, that work would meet objects already
// gone.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tavrini::platform {

template <typename T>
class SharedInstance {
 public:
  SharedInstance() : m_make([] { return std::make_unique<T>(); }) {}
  explicit SharedInstance(std::function<std::unique_ptr<T>()> make) : m_make(std::move(make)) {}
  SharedInstance(const SharedInstance&) = delete;
  SharedInstance& operator=(const SharedInstance&) = delete;

  T& get() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_instance == nullptr) m_instance = m_make();
    return *m_instance;
  }

  // True when the instance exists; creates nothing.
  bool exists() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_instance != nullptr;
  }

  // Destroys the instance; the next `get` creates a new one. The caller makes
  // sure that nobody still holds a reference.
  void reset() {
    std::unique_ptr<T> old;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      old = std::move(m_instance);
    }
  }

 private:
  std::mutex m_mutex;
  std::function<std::unique_ptr<T>()> m_make;
  std::unique_ptr<T> m_instance;
};

}  // namespace tavrini::platform
