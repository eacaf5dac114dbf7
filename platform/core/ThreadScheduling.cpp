// Short slices through sched_setattr(2), for which the C library has no wrapper.
#include "platform/core/ThreadScheduling.h"

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// The kernel's scheduling attributes, first version.
struct SchedAttr {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime; // for the normal policy: the slice asked for
    uint64_t deadline;
    uint64_t period;
};
static_assert(sizeof(SchedAttr) == 48, "the kernel's first version of the attributes");

} // namespace

bool requestShortSlices(OnWakeUp onWakeUp) {
#ifdef SYS_sched_setattr
    if (::sched_getscheduler(0) != SCHED_OTHER)
        return false;
    // The attributes carry the nice value too: the thread's own is passed back unchanged.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0); // the calling thread's
    if (nice == -1 && errno != 0)
        return false;
    SchedAttr attr{};
    attr.size = sizeof attr;
    attr.policy = onWakeUp == OnWakeUp::Wait ? SCHED_BATCH : SCHED_OTHER;
    attr.nice = nice;
    attr.runtime = kShortSliceNs;
    return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
#else
    return false;
#endif
}

} // namespace platform
