// Memory that runs out at a chosen allocation, for the tests of what a
// start, a query or a pick short of memory does, and a heap left all but
// full, for those that need malloc to run out too: this file's source
// stands in for the global operator new and delete in every test program it
// is built into (a program adds it to its own sources, so that the
// stand-ins are always linked in).
#pragma once

#include <cstddef>

namespace testmemory {

// Whether an allocation made while an exception is handled or unwinds is
// refused too. Served, what a failure sets off runs as it would with a
// little memory left; refused, so is every allocation of a catch block or of
// a destructor run by the unwinding, which then must need none.
enum class WhileUnwinding { Served, Refused };

// Counts the allocations made from now on, and makes every one from the
// `from`-th (0 for the next) fail with std::bad_alloc, as memory that has
// run out does, after calling the new handler (std::set_new_handler) once
// when there is one. In builds without the address sanitizer, calloc fails
// too (returning null), for what the C library allocates on a program's
// behalf by it (a thread's registration of what it destroys at its end).
void FailAllocationsFrom(long from, WhileUnwinding unwinding = WhileUnwinding::Served);

// Stops failing allocations; how many were made since FailAllocationsFrom,
// the failed ones among them.
long StopFailingAllocations();

// Leaves this process (a forked child) about `spare` bytes to allocate, at
// the top of its heap: no address space beyond what it holds, and the heap's
// free room taken but for that. Memory then runs out as under `ulimit -v`,
// for malloc as well as operator new.
void LeaveMemory(size_t spare);

}  // namespace testmemory
