#ifndef VOKT_END_MARKER_H
#define VOKT_END_MARKER_H

#include <atomic>

// Sets a flag when the static objects of its source unit end. Static objects
// end in an order that nobody controls: code that runs later (the destructor
// of a rule base held in a static object of a program) reads the flag to tell
// that the objects defined before the marker are gone. The flag is a static
// of its own, valid before and after every other static object.
class EndMarker {
 public:
  explicit EndMarker(std::atomic<bool>& flag) : m_flag(flag) {}
  ~EndMarker() { m_flag.store(true, std::memory_order_release); }
  EndMarker(const EndMarker&) = delete;
  EndMarker& operator=(const EndMarker&) = delete;

 private:
  std::atomic<bool>& m_flag;
};

#endif
