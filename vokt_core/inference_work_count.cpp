/*
 * Keeps an exact unsigned count as a vector of 32-bit words, least significant first, with no zero
 * word at the top, so zero is the empty vector. Every change goes through two helpers: addAt
 * serves the constructor and both additions, and divideBy serves division and the decimal text.
 * Multiplication carries in a 128-bit accumulator. All three operations trim or never create a
 * zero top word, which lets comparison decide by word count alone.
 */
#include "inference_work_count.h"

#include <algorithm>
#include <cmath>

namespace {

const int wordBits = 32;

// Adds `value` to the words from word `at` on, carrying upwards.
void addAt(std::vector<uint32_t>& words, size_t at, uint64_t value) {
  for (size_t i = at; value != 0; ++i) {
    if (i == words.size()) words.push_back(0);
    const uint64_t sum = uint64_t(words[i]) + static_cast<uint32_t>(value);
    words[i] = static_cast<uint32_t>(sum);
    // The next carry is the high bits of value plus the overflow bit of the 32-bit sum; e.g. words
    // {0xFFFFFFFF} plus 1 gives sum 2^32, word 0 and value 1, so the next pass pushes a new word
    // 1.
    value = (value >> wordBits) + (sum >> wordBits);
  }
}

// Divides the words by `divisor`, rounding down; returns the remainder.
uint32_t divideBy(std::vector<uint32_t>& words, uint32_t divisor) {
  uint64_t remainder = 0;
  for (size_t i = words.size(); i-- > 0;) {
    // remainder is below divisor, so part stays below 2^64 and fits.
    const uint64_t part = (remainder << wordBits) | words[i];
    words[i] = static_cast<uint32_t>(part / divisor);
    remainder = part % divisor;
  }
  while (!words.empty() && words.back() == 0) words.pop_back();
  return static_cast<uint32_t>(remainder);
}

}  // namespace

WorkCount::WorkCount(uint64_t n) { addAt(m_words, 0, n); }

WorkCount& WorkCount::operator+=(const WorkCount& other) {
  for (size_t i = 0; i < other.m_words.size(); ++i) addAt(m_words, i, other.m_words[i]);
  return *this;
}

WorkCount& WorkCount::operator+=(uint64_t n) {
  addAt(m_words, 0, n);
  return *this;
}

WorkCount& WorkCount::operator*=(uint64_t factor) {
  // word * factor is below 2^96 and the carry below 2^64, so the accumulator cannot overflow.
  unsigned __int128 carry = 0;
  for (uint32_t& word : m_words) {
    carry += static_cast<unsigned __int128>(word) * factor;
    word = static_cast<uint32_t>(carry);
    carry >>= wordBits;
  }
  for (; carry != 0; carry >>= wordBits) m_words.push_back(static_cast<uint32_t>(carry));
  while (!m_words.empty() && m_words.back() == 0) m_words.pop_back();
  return *this;
}

WorkCount& WorkCount::operator/=(uint32_t divisor) {
  divideBy(m_words, divisor);
  return *this;
}

bool WorkCount::operator<(const WorkCount& other) const {
  // Valid only because no zero word is kept on top: more words means a larger count.
  if (m_words.size() != other.m_words.size()) return m_words.size() < other.m_words.size();
  return std::lexicographical_compare(m_words.rbegin(), m_words.rend(), other.m_words.rbegin(),
                                      other.m_words.rend());
}

double WorkCount::approximate() const {
  double value = 0;
  // Horner's rule from the most significant word; past the range of double the product becomes
  // infinity.
  for (size_t i = m_words.size(); i-- > 0;) value = value * std::ldexp(1.0, wordBits) + m_words[i];
  return value;
}

std::string WorkCount::text() const {
  std::vector<uint32_t> rest = m_words;
  std::string digits;
  // do-while so that zero, with no words, still yields the digit "0".
  do digits += static_cast<char>('0' + divideBy(rest, 10));
  while (!rest.empty());
  return std::string(digits.rbegin(), digits.rend());
}
