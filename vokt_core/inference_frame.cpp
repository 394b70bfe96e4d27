#include "inference_frame.h"

#include <cstring>
#include <optional>
#include <typeinfo>

#include "end_marker.h"
#include "esyntax.h"
#include "fuzzyset.h"
#include "lingset.h"
#include "rb_write_failed.h"
#include "rulebase.h"

void refuseMissingMeaning() { refuseInference("rule base terms have no meaning; check the terms first"); }

namespace {

FrameScratch keptFrameScratch;
std::atomic<bool> keptFrameScratchInUse(false);
// Once the kept scratch has ended, it stays in use: later calls get their own.
EndMarker keptFrameScratchEnd(keptFrameScratchInUse);
// The FrameScratchHold objects that live.
std::atomic<int> keptFrameScratchHolds(0);

// Kept scratch larger than this is given back after the call that used it.
const size_t keptScratchLimit = size_t(1) << 20;

// Gives back scratch larger than the limit, unless a hold keeps it.
void giveBackWhenLarge(FrameScratch& scratch) {
  if (scratch.bytes() > keptScratchLimit && keptFrameScratchHolds.load(std::memory_order_relaxed) == 0)
    scratch.release();
}

// The grid point of one input, found once for each grid that the meanings
// of its terms lie on.
class InputOnGrid {
 public:
  explicit InputOnGrid(double x) : m_x(x) {}
  const GridPoint& on(const CInterval& universe, int n) {
    if (!m_point || n != m_n || universe.low != m_universe.low || universe.high != m_universe.high) {
      m_point.emplace(m_x, universe.low, universe.high, n);
      m_universe = universe;
      m_n = n;
    }
    return *m_point;
  }

 private:
  double m_x;
  CInterval m_universe{0, 0};
  int m_n = 0;
  std::optional<GridPoint> m_point;
};

// The degree of `meaning` at *x, as its membership reads it: interpolated
// at the input's grid point between two samples, which a compressed meaning
// gives in place (0 outside its non-zero stretch). Other sets, and points
// outside the universe, are left to the membership itself and its checks.
double termDegree(const CFuzzyDiscreteSet& meaning, const double* x, InputOnGrid& input,
                  const SetClasses& classes) {
  if (classes.compressed(typeid(meaning)) && meaning.m_universe->m_dim == 1) {
    const CCompressedFuzzyDiscreteSet& compressed = static_cast<const CCompressedFuzzyDiscreteSet&>(meaning);
    const CInterval& universe = *compressed.m_universe->m_bounds;
    if (universe.low <= *x && *x <= universe.high) {
      const GridPoint& point = input.on(universe, compressed.m_membNum[0]);
      const DegreeReader degrees(compressed);
      if (point.alone) return degrees.at(point.sample);
      return point.degree(degrees.at(point.sample), degrees.at(point.sample + 1));
    }
  }
  return meaning.membership(x);
}

// A result set of n samples over [low, high], its degrees not yet written.
std::unique_ptr<CFuzzyDiscreteSet> newResultSet(int n, double low, double high) {
  std::unique_ptr<CFuzzyDiscreteSet> set(new CFuzzyDiscreteSet(n, nullptr, low, high));
  set->m_membDeg = new double[n > 0 ? n : 0];
  return set;
}

// Whether a result set was made for n samples over [low, high].
bool onGrid(const CFuzzyDiscreteSet& set, int n, double low, double high) {
  const CInterval& universe = *set.m_universe->m_bounds;
  return set.m_totalMembNum == n && universe.low == low && universe.high == high;
}

// Whether a caller's set, which may have been changed or replaced since it
// was made, is still a full one-dimensional set with its degrees.
bool fullOneDimensional(const CFuzzyDiscreteSet& set) {
  return typeid(set) == typeid(CFuzzyDiscreteSet) && set.m_universe != nullptr &&
         set.m_universe->m_dim == 1 && set.m_universe->m_bounds != nullptr && set.m_membNum != nullptr &&
         set.m_membNum[0] == set.m_totalMembNum && set.m_membDeg != nullptr;
}

}  // namespace

void refuseInference(const char* message) { throw new ESyntax(message, 0, nullptr); }

int symmetryFlag(CSettings& settings) {
  if (settings.isLinC()) return 0;
  return static_cast<CBasicSettings&>(settings).m_symmetric;
}

DegreeReader::DegreeReader(const CFuzzyDiscreteSet& set, const SetClasses& classes)
    : m_set(&set), m_stored(nullptr), m_storedFrom(0), m_storedTo(-1) {
  // A full set stores every sample, a compressed one the samples of its
  // non-zero stretch; a set of any other class may read its degrees otherwise.
  const std::type_info& type = typeid(set);
  if (classes.compressed(type)) {
    *this = DegreeReader(static_cast<const CCompressedFuzzyDiscreteSet&>(set));
  } else if (classes.full(type) && set.m_totalMembNum > 0) {
    m_stored = set.m_membDeg;
    m_storedTo = set.m_totalMembNum - 1;
  }
}

ConsequentReader::ConsequentReader(const CFuzzyDiscreteSet* meaning, const SetClasses& classes)
    : m_degrees(*meaning, classes), m_first(meaning->firstNonZero()), m_last(meaning->lastNonZero()) {}

size_t FrameScratch::bytes() const {
  return index.bytes() + columns.capacity() * sizeof(const int*) + termDegrees.capacity() * sizeof(double) +
         marks.capacity() * sizeof(uint64_t) + activeRules.capacity() * sizeof(int) +
         activeFiring.capacity() * sizeof(double) + selected.capacity() * sizeof(int) +
         consequents.capacity() * sizeof(ConsequentReader) +
         (keptResult != nullptr ? keptResult->m_totalMembNum * sizeof(double) : 0);
}

void FrameScratch::release() { *this = FrameScratch(); }

void releaseInferenceScratch(const CRuleBase* ruleBase) {
  if (keptFrameScratchInUse.exchange(true, std::memory_order_acquire)) return;  // another rule base's call
  if (keptFrameScratch.owner == ruleBase) keptFrameScratch.release();
  keptFrameScratchInUse.store(false, std::memory_order_release);
}

void requireCheckedTerms(const CRuleBase* rb) {
  if (rb->m_inputs == nullptr || hasFailedTermCheck(rb))
    refuseInference("rule base terms have not been checked");
}

CVariable* inferredSuccedent(CRuleBase* rb) {
  if (rb->m_succedents.m_nSize < 1) refuseInference("rule base has no succedent variable");
  CVariable* succedent = static_cast<CVariable*>(rb->m_succedents.at(0));
  if (succedent->m_settings->isLinC())
    refuseInference("rule base has linear-combination succedents; it needs Takagi-Sugeno inference");
  requireCheckedTerms(rb);
  return succedent;
}

FrameScratchHold::FrameScratchHold() { ++keptFrameScratchHolds; }

FrameScratchHold::~FrameScratchHold() {
  if (--keptFrameScratchHolds > 0) return;
  // A call using the scratch now gives it back itself.
  if (keptFrameScratchInUse.exchange(true, std::memory_order_acquire)) return;
  giveBackWhenLarge(keptFrameScratch);
  keptFrameScratchInUse.store(false, std::memory_order_release);
}

CrispInferenceFrame::CrispInferenceFrame(CRuleBase* rb, const void* inputs, bool keepResult,
                                         std::unique_ptr<CFuzzyDiscreteSet>* kept)
    : m_scratch(keptFrameScratch, keptFrameScratchInUse),
      m_rb(rb),
      m_inputs(static_cast<const double*>(inputs)),
      m_succedent(inferredSuccedent(rb)) {
  rb->setInputs(m_inputs);
  m_antecedentCount = rb->m_antecedents.m_nSize;
  m_ruleCount = rb->ruleCount();
  m_sampleCount = m_succedent->m_discretization;

  if (m_ruleCount > 0) std::memset(rb->m_fired, 0, m_ruleCount);
  rb->m_firedCount = 0;
  m_firedCount = 0;

  FrameScratch& scratch = m_scratch.get();
  scratch.owner = rb;
  indexRules(*rb, m_ruleCount, scratch.index, scratch.columns);

  const CInterval& context = m_succedent->context();
  if (!keepResult) {
    m_newResult = newResultSet(m_sampleCount, context.low, context.high);
    m_result = m_newResult.get();
  } else {
    std::unique_ptr<CFuzzyDiscreteSet>& result = kept != nullptr ? *kept : scratch.keptResult;
    if (result == nullptr || (kept != nullptr && !fullOneDimensional(*result)) ||
        !onGrid(*result, m_sampleCount, context.low, context.high))
      result = newResultSet(m_sampleCount, context.low, context.high);
    m_result = result.get();
  }

  if (scratch.activeRules.size() < static_cast<size_t>(m_ruleCount)) {
    scratch.activeRules.resize(m_ruleCount);
    scratch.activeFiring.resize(m_ruleCount);
  }
  m_activeRules = scratch.activeRules.data();
  m_activeFiring = scratch.activeFiring.data();
  m_activeCount = 0;
  if (m_antecedentCount == 0 || m_ruleCount == 0) return;
  const int pivot = readTermDegrees();
  if (pivot >= 0) findActiveRules(pivot);
}

CrispInferenceFrame::~CrispInferenceFrame() { giveBackWhenLarge(m_scratch.get()); }

int CrispInferenceFrame::readTermDegrees() {
  FrameScratch& scratch = m_scratch.get();
  const RuleIndex& index = scratch.index;
  scratch.termDegrees.resize(index.slotCount());
  double* degrees = scratch.termDegrees.data();
  int pivot = -1;
  size_t fewest = 0;
  for (int i = 0; i < m_antecedentCount; ++i) {
    size_t rules = 0;
    InputOnGrid input(m_inputs[i]);
    for (int s = index.firstSlot(i); s < index.firstSlot(i + 1); ++s) {
      degrees[s] = termDegree(*meaningOf(m_rb, index.valueOf(s)), &m_inputs[i], input, m_classes);
      // Without a branch on whether the degree is 0, which varies from input to input.
      rules += static_cast<size_t>(index.ruleCountOf(s)) * (degrees[s] != 0);
    }
    if (rules == 0) return -1;
    if (pivot < 0 || rules < fewest) {
      pivot = i;
      fewest = rules;
    }
  }
  return pivot;
}

void CrispInferenceFrame::findActiveRules(int pivot) {
  FrameScratch& scratch = m_scratch.get();
  const RuleIndex& index = scratch.index;
  const double* degrees = scratch.termDegrees.data();
  const char* enabled = m_rb->m_enabled;
  const int antecedents = m_antecedentCount;
  // Takes rule r when its firing degree, the minimum of its antecedent
  // degrees, is not 0.
  auto take = [&](int r) {
    const int* slots = index.slotsOf(r);
    double a = degrees[slots[0]];
    if (a == 0) return;
    for (int i = 1; i < antecedents; ++i) {
      const double d = degrees[slots[i]];
      if (d == 0) return;
      if (d < a) a = d;
    }
    m_activeRules[m_activeCount] = r;
    m_activeFiring[m_activeCount] = a;
    ++m_activeCount;
  };

  // At most 64 rules: the rules whose every antecedent term has a non-zero
  // degree, as the bits of one word; the enabled ones among them.
  if (m_ruleCount <= 64) {
    uint64_t live = ~uint64_t(0);
    for (int i = 0; i < antecedents; ++i) {
      uint64_t rules = 0;
      for (int s = index.firstSlot(i); s < index.firstSlot(i + 1); ++s)
        rules |= degrees[s] != 0 ? index.ruleBitsOf(s) : 0;
      live &= rules;
    }
    for (; live != 0; live &= live - 1) {
      const int r = __builtin_ctzll(live);
      if (enabled[r] != 0) take(r);
    }
    return;
  }
  int liveTerms = 0;
  for (int s = index.firstSlot(pivot); s < index.firstSlot(pivot + 1); ++s)
    if (degrees[s] != 0) ++liveTerms;
  // One live term: its rules are already in rule order.
  if (liveTerms == 1) {
    for (int s = index.firstSlot(pivot);; ++s) {
      if (degrees[s] == 0) continue;
      const int* rules = index.rulesOf(s);
      for (int j = 0; j < index.ruleCountOf(s); ++j)
        if (enabled[rules[j]] != 0) take(rules[j]);
      return;
    }
  }
  // Several: mark their rules, then take the marked ones in rule order.
  std::vector<uint64_t>& marks = scratch.marks;
  const size_t words = (static_cast<size_t>(m_ruleCount) + 63) / 64;
  if (marks.size() < words) marks.resize(words);
  for (int s = index.firstSlot(pivot); s < index.firstSlot(pivot + 1); ++s) {
    if (degrees[s] == 0) continue;
    // The rules come in rule order: gather the bits of one word before
    // storing them.
    const int* rules = index.rulesOf(s);
    size_t word = 0;
    uint64_t bits = 0;
    for (int j = 0; j < index.ruleCountOf(s); ++j) {
      const unsigned r = static_cast<unsigned>(rules[j]);
      if (enabled[r] == 0) continue;
      if (r / 64 != word) {
        marks[word] |= bits;
        word = r / 64;
        bits = 0;
      }
      bits |= uint64_t(1) << (r % 64);
    }
    marks[word] |= bits;
  }
  for (size_t w = 0; w < words; ++w) {
    for (uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
      take(static_cast<int>(w * 64 + __builtin_ctzll(bits)));
    marks[w] = 0;
  }
}

ConsequentReader CrispInferenceFrame::consequent(int r) const {
  return ConsequentReader(meaningOf(m_rb, m_succedent->m_ruleTerms.at(r)), m_classes);
}

CFuzzyDiscreteSet* CrispInferenceFrame::finish() {
  m_rb->m_firedCount = m_firedCount;
  if (m_newResult == nullptr) return m_result;
  m_newResult->markTemporary();
  return m_newResult.release();
}

CFuzzyDiscreteSet* runCrispMethod(CRuleBase* rb, const void* inputs, CrispMethodBody body) {
  CrispInferenceFrame frame(rb, inputs);
  body(frame);
  return frame.finish();
}

CFuzzyDiscreteSet* runCrispMethodInto(CRuleBase* rb, const void* inputs, CrispMethodBody body,
                                      std::unique_ptr<CFuzzyDiscreteSet>& kept) {
  CrispInferenceFrame frame(rb, inputs, true, &kept);
  body(frame);
  return frame.finish();
}

double inferAndDefuzzify(CRuleBase* rb, const double* inputs, CrispMethodBody body) {
  return inferIntoKept(rb, inputs, body, [](CRuleBase* ruleBase, CFuzzyDiscreteSet& result) {
    double y = 0;
    ruleBase->m_defuzzMethod(ruleBase, &result, &y);
    return y;
  });
}
