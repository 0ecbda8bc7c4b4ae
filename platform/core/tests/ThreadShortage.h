#pragma once

// While one exists, no thread of the process can start: every new thread asks for a stack
// larger than the machine can give, so the system refuses it as it does a process out of
// memory (pthread_create's EAGAIN).
#include <pthread.h>

#include <cstddef>

namespace zv::testing {

class ThreadShortage {
  public:
    ThreadShortage() {
        pthread_attr_t attr;
        ::pthread_getattr_default_np(&attr);
        ::pthread_attr_getstacksize(&attr, &saved_);
        ::pthread_attr_setstacksize(&attr, std::size_t{1} << 46);
        ::pthread_setattr_default_np(&attr);
        ::pthread_attr_destroy(&attr);
    }
    ~ThreadShortage() {
        pthread_attr_t attr;
        ::pthread_getattr_default_np(&attr);
        ::pthread_attr_setstacksize(&attr, saved_);
        ::pthread_setattr_default_np(&attr);
        ::pthread_attr_destroy(&attr);
    }
    ThreadShortage(const ThreadShortage&) = delete;
    ThreadShortage& operator=(const ThreadShortage&) = delete;

  private:
    std::size_t saved_ = 0;
};

}  // namespace zv::testing
