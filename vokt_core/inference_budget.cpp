// The work budget of one call of a method that evaluates the rules at many
// points: the measures and the refusal of a call past the limit.

#include "inference_budget.h"

#include <string>
#include <vector>

#include "inference_frame.h"
#include "rulebase.h"

namespace {

// From bench/work_limit_bench.cpp: at a point of a crisp inference, each
// term of an input costs about 8 units, and the frame, the weight and the
// defuzzification's set-up about 64.
const unsigned long long unitsPerInput = 8;
const unsigned long long unitsPerPoint = 64;

unsigned long long counted(int n) { return n > 0 ? static_cast<unsigned long long>(n) : 0; }

// The counts of a rule base that the measures read. The products below stay
// far from 2^64 for any rule base that fits in memory: its rules hold rules
// x inputs terms, and a grid has fewer than 2^31 samples.
PointWork countsOf(CRuleBase& rb, bool withSamples) {
  return {0, rb.ruleCount(), withSamples ? rb.variableAt(~0)->m_discretization : -1,
          rb.m_antecedents.m_nSize};
}

// The product of the factors in decimal, exact however large.
std::string productText(const std::vector<unsigned long long>& factors) {
  std::vector<unsigned> digits = {1};  // the least significant first
  for (unsigned long long factor : factors) {
    std::vector<unsigned> product(digits.size() + 20, 0);  // a factor has at most 20 digits
    for (size_t j = 0; factor > 0; ++j, factor /= 10) {
      const unsigned digit = static_cast<unsigned>(factor % 10);
      unsigned carry = 0;
      for (size_t i = 0; i < digits.size() || carry > 0; ++i) {
        carry += product[i + j] + (i < digits.size() ? digits[i] * digit : 0);
        product[i + j] = carry % 10;
        carry /= 10;
      }
    }
    while (product.size() > 1 && product.back() == 0) product.pop_back();
    digits.swap(product);
  }
  std::string text;
  for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) text += static_cast<char>('0' + *digit);
  return text;
}

std::string countText(int n, const char* noun) {
  return std::to_string(n) + " " + noun + (n != 1 ? "s" : "");
}

}  // namespace

PointWork crispInferenceWork(CRuleBase& rb) {
  PointWork work = countsOf(rb, true);
  work.units =
      (counted(work.rules) + 1) * (counted(work.samples) + unitsPerInput * (counted(work.inputs) + 1)) +
      unitsPerPoint;
  return work;
}

PointWork implicationTupleWork(CRuleBase& rb) {
  PointWork work = countsOf(rb, true);
  work.units = (counted(work.rules) + 1) * (counted(work.samples) + counted(work.inputs) + 1);
  return work;
}

PointWork conjunctionTupleWork(CRuleBase& rb) {
  PointWork work = countsOf(rb, false);
  work.units = (counted(work.rules) + 1) * (counted(work.inputs) + 1);
  return work;
}

void refuseWork(const std::vector<size_t>& lengths, const PointWork& each, const char* work,
                const char* points) {
  std::vector<unsigned long long> factors(lengths.begin(), lengths.end());
  const std::string count = productText(factors);
  factors.push_back(each.units);
  std::string counts = countText(each.rules, "rule");
  if (each.samples >= 0) counts += ", " + countText(each.samples, "output sample");
  counts += " and " + countText(each.inputs, "input");
  refuseInference((std::string(work) + " would need " + productText(factors) +
                   " work units, more than the limit of " + std::to_string(WORK_LIMIT) + " (" + count + " " +
                   points + ", " + std::to_string(each.units) + " units each for " + counts + ")")
                      .c_str());
}
