// An object that marks a stretch of the calling thread's work while it lives
// (an operation's write outcomes, its last waits): the layers beneath ask the
// thread for the innermost one rather than being handed it through every call.
#pragma once

namespace tavrini::os {

// The base of such objects of one kind T: while one lives it is the calling
// thread's innermost T, until another T made on the thread within its life
// takes that place for as long as that one lives. They live on the stack of
// the thread that made them, so they end in the reverse order of their start.
template <typename T>
class ThreadScope {
 public:
  ThreadScope(const ThreadScope&) = delete;
  ThreadScope& operator=(const ThreadScope&) = delete;

 protected:
  ThreadScope() : m_outer(t_innermost) { t_innermost = static_cast<T*>(this); }
  ~ThreadScope() { t_innermost = m_outer; }

  // The calling thread's innermost T; null outside every one.
  static T* Innermost() { return t_innermost; }
  // The T that was innermost when this one started; null for the outermost.
  T* Outer() const { return m_outer; }

 private:
  T* m_outer;
  static inline thread_local T* t_innermost = nullptr;
};

}  // namespace tavrini::os
