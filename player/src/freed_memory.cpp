/*
 * Queues a glibc heap trim on the global pool; elsewhere does nothing.
 */
#include "freed_memory.h"

#include <QThreadPool>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lv {

void giveBackFreedMemory()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}

} // namespace lv
