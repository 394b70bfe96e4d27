#ifndef VOKT_INFERENCE_WORK_COUNT_H
#define VOKT_INFERENCE_WORK_COUNT_H

// A count of work that stays exact however large it grows (internal): the
// products of many grid lengths pass 64 bits long before they stop being
// worth a message.

#include <cstdint>
#include <string>
#include <vector>

class WorkCount {
 public:
  WorkCount(uint64_t n = 0);  // a number is a count

  WorkCount& operator+=(const WorkCount& other);
  WorkCount& operator+=(uint64_t n);
  WorkCount& operator*=(uint64_t factor);
  // Divides, rounding down.
  WorkCount& operator/=(uint32_t divisor);
  friend WorkCount operator*(WorkCount count, uint64_t factor) { return count *= factor; }
  bool operator<(const WorkCount& other) const;
  bool operator>(uint64_t n) const { return WorkCount(n) < *this; }

  // The nearest double, or infinity past its range.
  double approximate() const;
  // In decimal digits.
  std::string text() const;

 private:
  std::vector<uint32_t> m_words;  // least significant first, no zero word last
};

#endif
