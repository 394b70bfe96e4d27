#ifndef VOKT_REUSED_SCRATCH_H
#define VOKT_REUSED_SCRATCH_H

#include <atomic>

// Storage reused from call to call, so that a call allocates nothing. A
// call that finds it in use (a nested call, another thread) gets storage of
// its own for that call. The kept storage is a static object of
// the user's source unit with internal linkage: unlike thread-local storage,
// or a static of an inline function, it does not keep the library loaded
// after the library has been unloaded.
template <typename T>
class ReusedScratch {
 public:
  ReusedScratch(T& kept, std::atomic<bool>& keptInUse)
      : m_keptInUse(keptInUse),
        m_own(keptInUse.exchange(true, std::memory_order_acquire) ? new T() : nullptr),
        m_scratch(m_own != nullptr ? *m_own : kept) {}
  ~ReusedScratch() {
    if (m_own != nullptr)
      delete m_own;
    else
      m_keptInUse.store(false, std::memory_order_release);
  }
  ReusedScratch(const ReusedScratch&) = delete;
  ReusedScratch& operator=(const ReusedScratch&) = delete;

  T& get() const { return m_scratch; }

 private:
  std::atomic<bool>& m_keptInUse;
  T* m_own;
  T& m_scratch;
};

#endif
