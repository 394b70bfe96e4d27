/*
 * Runs the term check and builds the per-rule error record it throws. Bad grids and oversized
 * sample budgets are refused before anything is sampled. Each value's meaning is then computed,
 * and every rule cell using a failing value is marked in zeroed masks laid out as rule times
 * column count plus column. moveRuleErrors reorders such masks onto a new rule order.
 */
#include "rb_write.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "esyntax.h"
#include "rb_write_failed.h"
#include "rb_write_record.h"
#include "rulebase.h"
#include "vokt_assert.h"

namespace {

unsigned char* newMask(size_t cells) {
  // At least one byte, so that an allocated mask is never null.
  unsigned char* mask = static_cast<unsigned char*>(calloc(cells > 0 ? cells : 1, 1));
  if (mask == NULL) throw std::bad_alloc();
  return mask;
}

// Marks every cell of the variables' columns that holds value `index`.
void markCells(const CDynArray& variables, int rules, int index, unsigned char* mask) {
  int n = variables.m_nSize;
  for (int j = 0; j < n; ++j) {
    const CTypedArray<int>& column = static_cast<CVariable*>(variables.at(j))->m_ruleTerms;
    for (int r = 0; r < rules; ++r)
      if (column.at(r) == index) mask[static_cast<size_t>(r) * n + j] = 1;
  }
}

// Refuses a grid of fewer than 2 points before any meaning is sampled on it:
// every variable with fuzzy terms in its column needs one.
void requireGrids(const CRuleBase& rb) {
  // Indices from -nSuc to -1 name the succedents and 0 to nAnt-1 the antecedents, as variableAt
  // takes them.
  int first = -rb.m_succedents.m_nSize;
  for (int index = first; index < rb.m_antecedents.m_nSize; ++index) {
    const CVariable* v = rb.variableAt(index);
    if (v->m_ruleTerms.m_nSize > 0 && !rb.hasLinCTerms(index)) requireGrid(*v);
  }
}

// Refuses, before any meaning is sampled, a rule base whose fuzzy values
// could take more samples than the limit.
void requireMeaningBudget(const CRuleBase& rb) {
  // Each non-null value off a LinC-term variable counts its variable's whole grid; for example,
  // 400 values on 100000-point grids sum to 40000000, over the limit of 33554432.
  long long samples = 0;
  for (int i = 0; i < rb.m_values.m_nSize; ++i) {
    const CValue* value = static_cast<const CValue*>(rb.m_values.at(i));
    if (value != NULL && !rb.hasLinCTerms(value->m_variable))
      samples += rb.variableAt(value->m_variable)->m_discretization;
  }
  if (samples <= MEANING_SAMPLE_LIMIT) return;
  const std::string message = "term meanings would need " + std::to_string(samples) +
                              " samples, more than the limit of " + std::to_string(MEANING_SAMPLE_LIMIT) +
                              " (one per grid point of each distinct term)";
  throw new ESyntax(message.c_str(), 0, NULL);
}

}  // namespace

ESyntaxRB::ESyntaxRB(unsigned char* errAnt, unsigned char* errSuc, CRuleBase* ruleBase)
    : errAnt(errAnt), errSuc(errSuc), m_ruleBase(ruleBase) {}

void releaseESyntaxRB(ESyntaxRB* error) {
  free(error->errAnt);
  free(error->errSuc);
  delete error;
}

ESyntaxRB* moveRuleErrors(ESyntaxRB* error, const std::vector<int>& ruleOf) {
  // Owns the incoming record from here, so it is released on return and also when an allocation
  // below throws.
  const std::unique_ptr<ESyntaxRB, decltype(&releaseESyntaxRB)> checked(error, &releaseESyntaxRB);
  CRuleBase* rb = error->m_ruleBase;
  const size_t nAnt = rb->m_antecedents.m_nSize;
  const size_t nSuc = rb->m_succedents.m_nSize;
  std::unique_ptr<unsigned char, decltype(&free)> errAnt(newMask(ruleOf.size() * nAnt), &free);
  std::unique_ptr<unsigned char, decltype(&free)> errSuc(newMask(ruleOf.size() * nSuc), &free);
  for (size_t r = 0; r < ruleOf.size(); ++r) {
    // Row r of the new masks takes row ruleOf[r] of the old ones: with ruleOf = {2, 0}, new row 0
    // copies old row 2 and new row 1 copies old row 0.
    std::copy_n(error->errAnt + ruleOf[r] * nAnt, nAnt, errAnt.get() + r * nAnt);
    std::copy_n(error->errSuc + ruleOf[r] * nSuc, nSuc, errSuc.get() + r * nSuc);
  }
  ESyntaxRB* moved = new ESyntaxRB(errAnt.get(), errSuc.get(), rb);
  // The masks pass to the record only once it is built; if new throws, the unique_ptrs still free
  // them.
  errAnt.release();
  errSuc.release();
  return moved;
}

void checkTerms(CRuleBase* ruleBase) {
  forgetTermCheck(ruleBase);
  // Every inference refuses the rule base until the check succeeds.
  markFailedTermCheck(ruleBase);
  requireGrids(*ruleBase);
  requireMeaningBudget(*ruleBase);
  int rules = ruleBase->ruleCount();
  int nAnt = ruleBase->m_antecedents.m_nSize;
  int nSuc = ruleBase->m_succedents.m_nSize;
  unsigned char* errAnt = NULL;
  unsigned char* errSuc = NULL;
  try {
    for (int i = 0; i < ruleBase->m_values.m_nSize; ++i) {
      CValue* value = static_cast<CValue*>(ruleBase->m_values.at(i));
      if (value == NULL) continue;
      try {
        value->computeMeaning(ruleBase);
      } catch (ESyntax* error) {
        // Only which cells failed survives; the loop goes on to try every remaining value.
        delete error;
        if (errAnt == NULL) {
          VOKT_ASSERT(errAnt == NULL && errSuc == NULL);
          errAnt = newMask(static_cast<size_t>(rules) * nAnt);
          errSuc = newMask(static_cast<size_t>(rules) * nSuc);
        }
        markCells(ruleBase->m_antecedents, rules, i, errAnt);
        markCells(ruleBase->m_succedents, rules, i, errSuc);
      }
    }
    if (errAnt != NULL) throw new ESyntaxRB(errAnt, errSuc, ruleBase);
  } catch (ESyntaxRB*) {
    // The thrown record owns the masks, so they are not freed here, while any other exception
    // frees them and passes on.
    throw;
  } catch (...) {
    free(errAnt);
    free(errSuc);
    throw;
  }
  ruleBase->computeSpecificity();
  // The zeroed buffer is made before the old one is deleted, so a failed allocation leaves the old
  // buffer and the mark in place.
  double* inputs = new double[nAnt]();
  delete[] ruleBase->m_inputs;
  ruleBase->m_inputs = inputs;
  // The mark is cleared only on this path, so every earlier throw leaves the rule base refused by
  // inference.
  clearFailedTermCheck(ruleBase);
  recordTermCheck(*ruleBase);
}
