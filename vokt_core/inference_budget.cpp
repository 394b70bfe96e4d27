// The limit on the grid points that one call of a method may evaluate.

#include <algorithm>
#include <string>
#include <vector>

#include "inference.h"
#include "inference_frame.h"

namespace {

// The product of the factors, each below 2^59, in decimal, exact however
// large.
std::string productText(const std::vector<size_t>& factors) {
  std::string digits = "1";  // the least significant first
  for (size_t factor : factors) {
    unsigned long long carry = 0;
    for (char& digit : digits) {
      carry += static_cast<unsigned long long>(digit - '0') * factor;
      digit = static_cast<char>('0' + carry % 10);
      carry /= 10;
    }
    for (; carry > 0; carry /= 10) digits += static_cast<char>('0' + carry % 10);
  }
  return std::string(digits.rbegin(), digits.rend());
}

}  // namespace

void requireGridBudget(const std::vector<size_t>& lengths, const char* work, const char* points,
                       const char* each) {
  if (std::find(lengths.begin(), lengths.end(), 0) != lengths.end()) return;
  unsigned long long count = 1;
  for (size_t length : lengths) {
    // count * length > limit, without overflow: count is at least 1.
    if (length > GRID_POINT_LIMIT / count)
      refuseInference((std::string(work) + " would need " + productText(lengths) + " " + points +
                       ", more than the limit of " + std::to_string(GRID_POINT_LIMIT) + " (" + each + ")")
                          .c_str());
    count *= length;
  }
}
