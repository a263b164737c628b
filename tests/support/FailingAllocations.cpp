// The stand-ins for operator new and delete.
#include "tests/support/FailingAllocations.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <new>

#include "tests/support/Processes.h"

namespace {

// Allocations are counted, and fail, only while g_armed is set.
std::atomic<bool> g_armed{false};
std::atomic<long> g_made{0};
std::atomic<long> g_failFrom{0};
std::atomic<bool> g_refuseWhileUnwinding{false};

// Whether the allocation about to be made fails (and is counted).
bool Refused() {
  if (!g_armed.load(std::memory_order_relaxed)) return false;
  const long made = g_made.fetch_add(1, std::memory_order_relaxed);
  if (made < g_failFrom.load(std::memory_order_relaxed)) return false;
  return g_refuseWhileUnwinding.load(std::memory_order_relaxed) ||
         (std::current_exception() == nullptr && std::uncaught_exceptions() == 0);
}

void* Allocate(std::size_t size) {
  if (Refused()) {
    // As the library's operator new does, the new handler is called first;
    // here once, since memory never comes back while armed.
    if (const std::new_handler handler = std::get_new_handler()) handler();
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size != 0 ? size : 1)) return block;
  throw std::bad_alloc();
}

}  // namespace

namespace testmemory {

void FailAllocationsFrom(long from, WhileUnwinding unwinding) {
  g_made = 0;
  g_failFrom = from;
  g_refuseWhileUnwinding = unwinding == WhileUnwinding::Refused;
  g_armed = true;
}

long StopFailingAllocations() {
  g_armed = false;
  return g_made;
}

void LeaveMemory(size_t spare) {
  // Kept where the compiler must store them: blocks that nothing reads
  // again, it could take for allocations never made (an optimized build
  // then leaves all the memory there was).
  static void* volatile blocks[1 << 20];
  static void* volatile room;
  // The spare room is set aside in one piece first: freed from among the
  // small blocks, it would lie in pieces too small for what asks for more
  // than a block at once (a folder's read buffer).
  room = spare != 0 ? std::malloc(spare) : nullptr;
  tavrini::test::LimitAddressSpace(0);
  constexpr size_t kBlock = 1024;
  for (size_t count = 0; count < std::size(blocks); ++count) {
    void* taken = std::malloc(kBlock);
    if (taken == nullptr) break;
    blocks[count] = taken;
  }
  std::free(room);
}

}  // namespace testmemory

// Every form the program may call without an alignment of its own; the
// aligned forms keep the library's, which pair among themselves.
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
  std::free(block);
}

#if !defined(__SANITIZE_ADDRESS__)
// The C library's own calloc, which the stand-in below serves from. (The
// address sanitizer's calloc stands in for the library's, and its blocks
// must reach its own free: it keeps the library's.)
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
  if (Refused()) {
    errno = ENOMEM;
    return nullptr;
  }
  return __libc_calloc(count, size);
}
#endif
