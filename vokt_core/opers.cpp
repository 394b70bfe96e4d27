#include "opers.h"

#include <cstring>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// Deletes a set marked temporary.
void consume(CFuzzyDiscreteSet* fs) {
  if (fs->isTemporary()) delete fs;
}

// A new set on the given grid whose degree at each grid point (visited in
// storage order, first index fastest) is degreeAt(k, index): k counts the
// points, index holds their sample indices.
// Without `indexed`, degreeAt reads k only and gets no sample indices.
template <class DegreeAt>
CFuzzyDiscreteSet* buildSet(const int32_t* membNum, const CUniverse& universe, bool indexed,
                            DegreeAt degreeAt) {
  std::unique_ptr<CFuzzyDiscreteSet> result(new CFuzzyDiscreteSet(membNum, nullptr, universe));
  const int32_t n = result->m_totalMembNum;
  double* degrees = new double[n];
  result->m_membDeg = degrees;
  if (!indexed) {
    for (int32_t k = 0; k < n; ++k) degrees[k] = degreeAt(k, nullptr);
    return result.release();
  }
  std::vector<int32_t> index(result->m_universe->m_dim, 0);
  for (int32_t k = 0; k < n; ++k) {
    degrees[k] = degreeAt(k, index.data());
    result->CFuzzyDiscreteSet::nextIndex(index.data());
  }
  return result.release();
}

// The degrees of a set in storage order: a plain set's are read from its
// array (point k is stored at k), any other set answers through membDegAt.
class DegreeReader {
 public:
  explicit DegreeReader(const CFuzzyDiscreteSet& fs)
      : m_set(fs), m_degrees(typeid(fs) == typeid(CFuzzyDiscreteSet) ? fs.m_membDeg : nullptr) {}

  double at(int32_t k, const int32_t* index) const {
    return m_degrees ? m_degrees[k] : m_set.membDegAt(index);
  }
  // Reads by storage position alone, without sample indices.
  bool direct() const { return m_degrees != nullptr; }

 private:
  const CFuzzyDiscreteSet& m_set;
  const double* m_degrees;
};

// Consumes the temporary arguments, each once, and marks the result temporary.
CFuzzyDiscreteSet* finish(CFuzzyDiscreteSet* result, CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) {
  consume(fs1);
  if (fs2 != fs1) consume(fs2);
  result->markTemporary();
  return result;
}

// The sample-by-sample combination of two sets on one universe and grid.
template <class Formula>
CFuzzyDiscreteSet* combineSamples(CFuzzyDiscreteSet* set1, CFuzzyDiscreteSet* set2, Formula formula) {
  const CFuzzyDiscreteSet& fs1 = *set1;
  const CFuzzyDiscreteSet& fs2 = *set2;
  VOKT_ASSERT(*(fs1.m_universe) == *(fs2.m_universe));
  VOKT_ASSERT(fs1.m_totalMembNum == fs2.m_totalMembNum);
  VOKT_ASSERT(!memcmp(fs1.m_membNum, fs2.m_membNum, fs1.m_universe->m_dim * sizeof(int)));
  const DegreeReader degrees1(fs1);
  const DegreeReader degrees2(fs2);
  const bool indexed = !degrees1.direct() || !degrees2.direct();
  CFuzzyDiscreteSet* result = buildSet(
      fs1.m_membNum, *fs2.m_universe, indexed,
      [&](int32_t k, const int32_t* index) { return formula(degrees1.at(k, index), degrees2.at(k, index)); });
  return finish(result, set1, set2);
}

template <class Oper>
CFuzzyDiscreteSet* applySamples(const Oper& oper, CFuzzyDiscreteSet* fs) {
  const DegreeReader degrees(*fs);
  CFuzzyDiscreteSet* result =
      buildSet(fs->m_membNum, *fs->m_universe, !degrees.direct(),
               [&](int32_t k, const int32_t* index) { return oper.compute(degrees.at(k, index)); });
  return finish(result, fs, fs);
}

// An operator of class C whose compute is called without a virtual call.
template <class C>
struct DirectOper {
  const C& oper;
  double compute(double x) const { return oper.C::compute(x); }
  double compute(double a, double b) const { return oper.C::compute(a, b); }
};

// Runs `run` on the operator: directly when it is of one of the classes
// listed, else through its virtual compute.
template <class... Classes, class Base, class Run>
CFuzzyDiscreteSet* withClassOf(const Base& oper, Run run) {
  CFuzzyDiscreteSet* result = nullptr;
  const bool found = ((typeid(oper) == typeid(Classes) &&
                       (result = run(DirectOper<Classes>{static_cast<const Classes&>(oper)}), true)) ||
                      ...);
  return found ? result : run(oper);
}

}  // namespace

CFuzzyDiscreteSet* C1ArgOper::apply(CFuzzyDiscreteSet* fs) const {
  return withClassOf<CNegation, CModifier>(*this, [fs](const auto& oper) { return applySamples(oper, fs); });
}

CFuzzyDiscreteSet* C1ArgOper::operator()(CFuzzyDiscreteSet* fs) const { return apply(fs); }

CFuzzyDiscreteSet* C2ArgOper::operator()(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const {
  return combine(fs1, fs2);
}

CFuzzyDiscreteSet* C2ArgOper::combine(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const {
  return withClassOf<CMinTNorm, CMaxTConorm, CProductTNorm, CLukasiewiczTNorm, CLukasiewiczImplication>(
      *this, [fs1, fs2](const auto& oper) {
        return combineSamples(fs1, fs2, [&oper](double a, double b) { return oper.compute(a, b); });
      });
}

CFuzzyDiscreteSet* C2ArgOper::operator()(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet& fs2) const {
  return combine(&fs1, &fs2);
}

CFuzzyDiscreteSet* C2ArgOper::operator()(CFuzzyDiscreteSet& fs1, CFuzzyDiscreteSet* fs2) const {
  return combine(&fs1, fs2);
}

CFuzzyDiscreteSet* C2ArgOper::combineProduct(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) const {
  const int32_t d1 = fs1->m_universe->m_dim;
  const int32_t d2 = fs2->m_universe->m_dim;
  std::vector<CInterval> bounds(fs1->m_universe->m_bounds, fs1->m_universe->m_bounds + d1);
  bounds.insert(bounds.end(), fs2->m_universe->m_bounds, fs2->m_universe->m_bounds + d2);
  std::vector<int32_t> membNum(fs1->m_membNum, fs1->m_membNum + d1);
  membNum.insert(membNum.end(), fs2->m_membNum, fs2->m_membNum + d2);
  const CUniverse universe(bounds.data(), d1 + d2);
  CFuzzyDiscreteSet* result = buildSet(membNum.data(), universe, true, [&](int32_t, const int32_t* index) {
    return compute(fs1->membDegAt(index), fs2->membDegAt(index + d1));
  });
  return finish(result, fs1, fs2);
}

CFuzzyDiscreteSet* C2ArgOper::combineWithUnary(const C1ArgOper* u, CFuzzyDiscreteSet* fs1,
                                               CFuzzyDiscreteSet* fs2) const {
  // When both arguments are one temporary set, combine consumes it: u must
  // not delete it before combine has read it.
  const bool shared = fs2 == fs1 && fs2->isTemporary();
  if (shared) fs2->clearTemporary();
  CFuzzyDiscreteSet* unary;
  try {
    unary = u->apply(fs2);
  } catch (...) {
    if (shared) fs2->markTemporary();
    throw;
  }
  if (shared) fs1->markTemporary();
  try {
    return combine(fs1, unary);
  } catch (...) {
    delete unary;
    throw;
  }
}

CFuzzyDiscreteSet* absDifference(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) {
  return combineSamples(fs1, fs2, [](double a, double b) { return std::fabs(a - b); });
}

CFuzzyDiscreteSet* boundedDifference(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) {
  return combineSamples(fs1, fs2, [](double a, double b) {
    const double difference = a - b;
    return difference > 0 ? difference : 0.0;
  });
}

CFuzzyDiscreteSet* maskedBy(CFuzzyDiscreteSet* fs1, CFuzzyDiscreteSet* fs2) {
  return combineSamples(fs1, fs2, [](double a, double b) { return b > 0 ? 0.0 : a; });
}
