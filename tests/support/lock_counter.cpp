// Counts mutex locks for realtime_counter: pthread_mutex_lock is interposed (the executable
// exports it, so the plug-in binds to it) and forwards to the next definition. Not for
// sanitizer builds, whose runtimes intercept the same function.
#include <dlfcn.h>
#include <pthread.h>

#include "tests/support/realtime_counter.h"

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using Lock = int (*)(pthread_mutex_t*);
    static const Lock next = reinterpret_cast<Lock>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (realtime_counter::isCounting()) realtime_counter::countLock();
    return next(mutex);
}
