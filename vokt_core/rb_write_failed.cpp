/*
 * Keeps a set of rule bases whose term check has not succeeded, guarded by one mutex, with an
 * atomic count of its members so that callers can skip the lock while nothing is marked. Once the
 * marks have ended, marks() yields null, and every call then does nothing or reports unmarked.
 */
#include "rb_write_failed.h"

#include <mutex>
#include <unordered_set>

#include "end_marker.h"

std::atomic<int> failedTermCheckCount(0);

namespace {

// Set when the marks end (at exit, or when this library is unloaded).
std::atomic<bool> marksEnded(false);

struct Marks {
  std::mutex lock;
  std::unordered_set<const CRuleBase*> ruleBases;
};

// Null once the marks have ended.
Marks* marks() {
  static Marks all;
  static EndMarker end(marksEnded);
  return marksEnded.load(std::memory_order_acquire) ? nullptr : &all;
}

}  // namespace

void markFailedTermCheck(const CRuleBase* ruleBase) {
  Marks* m = marks();
  if (m == nullptr) return;
  std::lock_guard<std::mutex> guard(m->lock);
  // Only a new insertion raises the count, so marking the same rule base twice counts once.
  if (m->ruleBases.insert(ruleBase).second) failedTermCheckCount.fetch_add(1, std::memory_order_relaxed);
}

void clearFailedTermCheck(const CRuleBase* ruleBase) {
  if (failedTermCheckCount.load(std::memory_order_relaxed) == 0) return;
  Marks* m = marks();
  if (m == nullptr) return;
  std::lock_guard<std::mutex> guard(m->lock);
  if (m->ruleBases.erase(ruleBase) > 0) failedTermCheckCount.fetch_sub(1, std::memory_order_relaxed);
}

bool isMarkedFailedTermCheck(const CRuleBase* ruleBase) {
  Marks* m = marks();
  if (m == nullptr) return false;
  std::lock_guard<std::mutex> guard(m->lock);
  return m->ruleBases.count(ruleBase) > 0;
}
