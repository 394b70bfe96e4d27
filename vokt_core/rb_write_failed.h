#ifndef RB_WRITE_FAILED_H
#define RB_WRITE_FAILED_H

// The rule bases whose term check has not succeeded since it last began. A
// check marks its rule base when it starts and clears the mark when it
// succeeds; every inference refuses a marked rule base. A failed check thus
// leaves the input buffer in place, and still no inference reads the terms
// it could not derive. The end of a rule base clears its mark.
//
// Each library that links this code keeps its own marks, as it keeps its own
// term-check records: a mark that a rule base ending in another library
// leaves here goes with the next check of that address that succeeds here.
// Once this library's static objects have ended, nothing is marked.

#include <atomic>

class CRuleBase;

void markFailedTermCheck(const CRuleBase* ruleBase);

// The pointer is not read.
void clearFailedTermCheck(const CRuleBase* ruleBase);

// How many rule bases are marked; hasFailedTermCheck reads nothing more
// while none is.
extern std::atomic<int> failedTermCheckCount;
bool isMarkedFailedTermCheck(const CRuleBase* ruleBase);

inline bool hasFailedTermCheck(const CRuleBase* ruleBase) {
  return failedTermCheckCount.load(std::memory_order_relaxed) != 0 && isMarkedFailedTermCheck(ruleBase);
}

#endif
