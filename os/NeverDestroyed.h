// An object made once and never destroyed, for the process-wide objects that
// the end of a process may still reach. A function-local static is destroyed
// when the process exits, in the reverse order of its making: one made late
// (at the first pick, at a check of the user database) goes before one made
// early, and whatever still runs then (a release that writes what picks kept,
// a static destructor of another library) would read it after it is gone.
// Held as
//
//   static os::NeverDestroyed<std::map<std::string, int>> known;
//
// the object is made at the first pass, once, also when several threads pass
// at once (as any function-local static is), and its destructor never runs:
// no exit handler is registered for it. It stays in the static's own storage,
// so it is not a leak to a leak checker either.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace tavrini::os {

template <typename T>
class NeverDestroyed {
 public:
  template <typename... Arguments>
  explicit NeverDestroyed(Arguments&&... arguments) {
    ::new (static_cast<void*>(m_storage)) T(std::forward<Arguments>(arguments)...);
  }
  NeverDestroyed(const NeverDestroyed&) = delete;
  NeverDestroyed& operator=(const NeverDestroyed&) = delete;
  // What makes the whole point: nothing runs when the holder goes.
  ~NeverDestroyed() = default;

  T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
  const T& get() const { return *std::launder(reinterpret_cast<const T*>(m_storage)); }
  T& operator*() { return get(); }
  const T& operator*() const { return get(); }
  T* operator->() { return &get(); }
  const T* operator->() const { return &get(); }

 private:
  alignas(T) unsigned char m_storage[sizeof(T)];
};

namespace never_destroyed_check {
struct WithDestructor {
  ~WithDestructor() {}
};
static_assert(std::is_trivially_destructible_v<NeverDestroyed<WithDestructor>>);
}  // namespace never_destroyed_check

}  // namespace tavrini::os
