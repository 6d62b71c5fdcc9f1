#pragma once

namespace lv {

// Hands the memory the allocator keeps after a large release back to the
// system, on a pool thread. A closed player leaves its threads' freed pools
// behind, which glibc keeps for reuse and the system sees as still in use.
void giveBackFreedMemory();

} // namespace lv
