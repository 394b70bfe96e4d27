// The refusal of a grid of more points than one call of a method may evaluate.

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

void refuseGridPoints(const std::vector<size_t>& lengths, const char* work, const char* points,
                      const char* each) {
  refuseInference((std::string(work) + " would need " + productText(lengths) + " " + points +
                   ", more than the limit of " + std::to_string(GRID_POINT_LIMIT) + " (" + each + ")")
                      .c_str());
}
