// Rules as a whole: replacing them from cell matrices and rule rows, holding
// them aside while they are replaced, reading them out as rows, text and
// tables, adding an antecedent like another variable, deriving a rule base,
// and the rule bases made without a file.

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "esyntax.h"
#include "inference.h"
#include "lingset.h"
#include "rb_write.h"
#include "rb_write_failed.h"
#include "rulebase.h"
#include "rulebase_intern.h"
#include "rulebase_rows.h"
#include "textutil.h"
#include "vokt_assert.h"

namespace {

char* heapText(const char* text) {
  char* copy = strdup(text);
  if (!copy) throw std::bad_alloc();
  return copy;
}

// A count below 0 is refused before anything is changed.
void refuseNegative(int count, const char* message) {
  if (count < 0) throw new ESyntax(message, 0, nullptr);
}

void appendVariable(CDynArray& list, CVariable* variable) { list.setAtGrowing(list.m_nSize, variable); }

// A variable taking over its settings; neither leaks when appending fails.
void appendNewVariable(CDynArray& list, const char* name, CSettings* settings, int discretization) {
  // The settings are owned before the name is copied, and each owner is released only once the
  // `CVariable` constructor has returned, so a `bad_alloc` from the copy or from `new` frees both;
  // the variable itself is released only after the append succeeded.
  std::unique_ptr<CSettings> owned(settings);
  HeapText copy(heapText(name));
  std::unique_ptr<CVariable> variable(new CVariable(copy.get(), owned.get(), discretization));
  copy.release();
  owned.release();
  appendVariable(list, variable.get());
  variable.release();
}

void appendTerm(CRuleBase& rb, CValueIndex& values, int variable, const char* text) {
  VOKT_ASSERT(text != NULL);
  // Each call appends at the end of the column, so the column's position r holds rule r only when
  // every variable receives its terms in rule order, as `replaceRules`, `addAntecedentLike` and
  // `derive` do.
  CTypedArray<int>& column = rb.variableAt(variable)->m_ruleTerms;
  column.setAtGrowing(column.m_nSize, values.internValue(text, variable));
}

const char* termOf(const CRuleBase& rb, int variable, int rule) {
  // Succedents are negative indices: succedent j is `~j`, so 0 gives -1 and 1 gives -2.
  const CValue* value = static_cast<CValue*>(rb.m_values.at(rb.variableAt(variable)->m_ruleTerms.at(rule)));
  return value->m_text;
}

bool isEnabled(const CRuleBase& rb, int rule) {
  // `m_enabled` is null while the rule base has no rules, after `releaseRules` or inside a
  // `HeldRules`.
  VOKT_ASSERT(rule >= 0 && rule < rb.ruleCount() && rb.m_enabled != NULL);
  return rb.m_enabled[rule] != 0;
}

// The texts of the rule for every variable, antecedents first.
std::vector<const char*> termsOf(const CRuleBase& rb, int rule) {
  std::vector<const char*> terms;
  for (int i = 0; i < rb.m_antecedents.m_nSize; ++i) terms.push_back(termOf(rb, i, rule));
  for (int j = 0; j < rb.m_succedents.m_nSize; ++j) terms.push_back(termOf(rb, ~j, rule));
  return terms;
}

// Per-rule buffers for the current rules: nothing fired, all enabled.
void makeRuleBuffers(CRuleBase& rb) {
  int rules = rb.ruleCount();
  // The `()` zero-fills `m_ruleSpecificity` and `m_fired`. `m_enabled` is set to 1 by `memset`
  // instead, and `m_inputs` is left unset.
  rb.m_ruleSpecificity = new uint16_t[rules]();
  rb.m_fired = new char[rules]();
  rb.m_enabled = new char[rules];
  std::memset(rb.m_enabled, 1, rules);
  rb.m_firedCount = -1;
  rb.m_inputs = new double[rb.m_antecedents.m_nSize];
}

// Settings of the same kind over the same context, carrying the user terms
// and the scale over.
CSettings* copySettings(CSettings* settings) {
  const CInterval& context = settings->context();
  // LinC settings are rebuilt over the context only; user terms and the scale are copied just for
  // the other kinds, which are cast as `CBasicSettings`.
  if (settings->isLinC()) return new CLinCSettings(context.low, context.high);
  HeapText type(settings->typeName());
  std::unique_ptr<CBasicSettings> copy;
  if (std::strcmp(type.get(), "linguistic") == 0) {
    CLinguisticSettings* linguistic = new CLinguisticSettings(context.low, context.high);
    copy.reset(linguistic);
    linguistic->setScaleParams(static_cast<CLinguisticSettings*>(settings)->getScaleParams());
  } else if (std::strcmp(type.get(), "triang") == 0) {
    copy.reset(new CTriangSettings(context.low, context.high));
  } else {
    copy.reset(new CBasicSettings(context.low, context.high));
  }
  copy->importUserTerms(static_cast<CBasicSettings*>(settings));
  return copy.release();
}

// Exchanges an owned buffer with one that a rule base holds by a plain pointer.
template <class T>
void swapBuffer(std::unique_ptr<T[]>& owned, T*& held) {
  // With owned A and held B, held becomes A and owned becomes B, which the `unique_ptr` frees in
  // the end unless it is swapped back.
  T* taken = held;
  held = owned.release();
  owned.reset(taken);
}

}  // namespace

// ---- rule rows ----

bool equalRuleRows(const RuleRow& a, const RuleRow& b) { return a.terms == b.terms; }

bool RuleRowList::add(const RuleRow& row) {
  // Only with `unique` is a duplicate folded into the first equal row's count, with false
  // returned; otherwise every row is appended.
  if (unique) {
    for (RuleRow& present : rows) {
      if (equalRuleRows(present, row)) {
        ++present.count;
        return false;
      }
    }
  }
  rows.push_back(row);
  return true;
}

// ---- rule storage ----

RuleStorage::RuleStorage(int variables) : m_columns(variables) {}

RuleStorage::~RuleStorage() {
  // The storage deletes each value it holds, which after a swap are the rule base's former values.
  for (int i = 0; i < m_values.m_nSize; ++i) delete static_cast<CValue*>(m_values.at(i));
}

void RuleStorage::swapWith(CRuleBase& rb) {
  const int nSuc = rb.m_succedents.m_nSize;
  VOKT_ASSERT(m_columns.size() == static_cast<size_t>(rb.m_antecedents.m_nSize + nSuc));
  m_values.swap(rb.m_values);
  for (size_t k = 0; k < m_columns.size(); ++k)
    m_columns[k].swap(rb.variableAt(static_cast<int>(k) - nSuc)->m_ruleTerms);
  swapBuffer(m_enabled, rb.m_enabled);
  swapBuffer(m_fired, rb.m_fired);
  swapBuffer(m_specificity, rb.m_ruleSpecificity);
}

// The fired count and the failed-check mark are read before the swap, so the destructor can
// restore them as they were.
HeldRules::HeldRules(CRuleBase& rb)
    : m_rb(rb),
      m_rules(rb.m_antecedents.m_nSize + rb.m_succedents.m_nSize),
      m_firedCount(rb.m_firedCount),
      m_checkFailed(hasFailedTermCheck(&rb)) {
  swapWithRuleBase();
}

HeldRules::~HeldRules() {
  // The old rules stay in `m_rules` and `m_inputs`, whose destructors free them.
  if (m_keepNew) return;
  // Swapping again returns the old rules to the rule base and moves the new ones into `m_rules` to
  // be freed.
  swapWithRuleBase();
  // Only a check that succeeds clears a mark, and after one the new rules
  // stay: a mark from before is still there.
  if (!m_checkFailed) clearFailedTermCheck(&m_rb);
}

void HeldRules::swapWithRuleBase() {
  m_rules.swapWith(m_rb);
  swapBuffer(m_inputs, m_rb.m_inputs);
  std::swap(m_firedCount, m_rb.m_firedCount);
}

// ---- replacing the rules ----

namespace {

// Cell (rule, column) of a matrix: column 0 is the enabled marker, columns
// 1.. the texts of the antecedents and then of the succedents.
struct CellMatrix {
  const char* const* cells;
  int ruleStride;
  int columnStride;
  // `setRules` uses strides (columns, 1) and `setRulesByColumns` uses (1, nRules). With 2
  // antecedents, 1 succedent and 5 rules, cell (rule 2, column 3) is cells[11] row-wise and
  // cells[17] column-wise.
  const char* at(int rule, int column) const { return cells[rule * ruleStride + column * columnStride]; }
};

// Releases the rules, leaving the rule base without any.
void releaseRules(CRuleBase& rb) {
  // An empty storage is swapped in; when it goes out of scope it frees the old values and buffers
  // and leaves the columns empty.
  RuleStorage released(rb.m_antecedents.m_nSize + rb.m_succedents.m_nSize);
  released.swapWith(rb);
}

void replaceRules(CRuleBase& rb, const CellMatrix& matrix, int nRules) {
  // It runs before `releaseRules`, so a negative count keeps the current rules.
  refuseNegative(nRules, "negative number of rules");
  releaseRules(rb);
  int nAnt = rb.m_antecedents.m_nSize;
  int nSuc = rb.m_succedents.m_nSize;

  rb.m_enabled = new char[nRules];
  // Only the pointer's nullness counts; the marker is never read as text.
  for (int r = 0; r < nRules; ++r) rb.m_enabled[r] = matrix.at(r, 0) != NULL ? 1 : 0;
  // The index is built after the release, so it starts from an empty value table and is shared by
  // all cells of this replacement; equal texts under equal settings and grid become one value with
  // several references.
  CValueIndex values(rb);
  for (int i = 0; i < nAnt; ++i)
    for (int r = 0; r < nRules; ++r) appendTerm(rb, values, i, matrix.at(r, 1 + i));
  for (int j = 0; j < nSuc; ++j)
    for (int r = 0; r < nRules; ++r) appendTerm(rb, values, ~j, matrix.at(r, 1 + nAnt + j));
  // `m_inputs` and `m_firedCount` are not touched here.
  rb.m_fired = new char[nRules]();
  rb.m_ruleSpecificity = new uint16_t[nRules]();
}

}  // namespace

void CRuleBase::setRules(const char* const* cells, int nRules) {
  int columns = 1 + m_antecedents.m_nSize + m_succedents.m_nSize;
  // Row-major, with each rule taking 1 + nAnt + nSuc consecutive cells.
  replaceRules(*this, CellMatrix{cells, columns, 1}, nRules);
}

void CRuleBase::setRulesByColumns(const char* const* cells, int nRules) {
  replaceRules(*this, CellMatrix{cells, 1, nRules}, nRules);
}

void CRuleBase::setRuleRows(const RuleRowList& list) {
  const size_t texts = m_antecedents.m_nSize + m_succedents.m_nSize;
  // Static, so its address stays valid; `replaceRules` only tests it against null.
  static const char enabledMarker = 1;
  std::vector<const char*> cells;
  // The cells point into the strings of `list`, which outlive the call, and interning copies each
  // text.
  cells.reserve(list.rows.size() * (texts + 1));
  for (const RuleRow& row : list.rows) {
    VOKT_ASSERT(row.terms.size() == texts);
    cells.push_back(row.enabled != 0 ? &enabledMarker : NULL);
    for (const std::string& term : row.terms) cells.push_back(term.c_str());
  }
  setRules(cells.data(), static_cast<int>(list.rows.size()));
  // The rows' texts are checked only after every rule has been installed.
  checkTerms(this);
}

// ---- reading the rules out ----

RuleRow CRuleBase::ruleAsStrings(int rule) const {
  RuleRow row;
  for (const char* term : termsOf(*this, rule)) row.terms.push_back(term);
  row.enabled = isEnabled(*this, rule) ? 1 : 0;
  return row;
}

std::unique_ptr<RuleRowList> CRuleBase::getRuleRows() const {
  std::unique_ptr<RuleRowList> list(new RuleRowList);
  for (int r = 0; r < ruleCount(); ++r) list->rows.push_back(ruleAsStrings(r));
  return list;
}

// The caller's buffer must hold the whole text and its terminator, since no size is passed. At
// least one antecedent and one succedent are read. Example: "lo | hi => me".
int CRuleBase::ruleText(int rule, char* out) const {
  std::string text = termOf(*this, 0, rule);
  for (int i = 1; i < m_antecedents.m_nSize; ++i) text += std::string(" | ") + termOf(*this, i, rule);
  text += std::string(" => ") + termOf(*this, -1, rule);
  for (int j = 1; j < m_succedents.m_nSize; ++j) text += std::string(" | ") + termOf(*this, ~j, rule);
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}

std::string CRuleBase::rulesTable() const {
  std::string table;
  for (int r = 0; r < ruleCount(); ++r) {
    // Example line for enabled rule 0 with antecedents lo and hi and succedent me:
    // "\t1\t&\tlo\t&\thi\t&\t --> \t&\tme\n". A disabled rule gets "#" before its first
    // antecedent.
    table += "\t" + std::to_string(r + 1) + "\t&\t";
    if (!isEnabled(*this, r)) table += "#";
    for (int i = 0; i < m_antecedents.m_nSize; ++i)
      table += std::string(i > 0 ? "\t&\t" : "") + termOf(*this, i, r);
    table += "\t&\t --> \t&\t";
    for (int j = 0; j < m_succedents.m_nSize; ++j)
      table += std::string(j > 0 ? "\t&\t" : "") + termOf(*this, ~j, r);
    table += "\n";
  }
  return table;
}

// ---- adding an antecedent, deriving ----

int CRuleBase::addAntecedentLike(CVariable* variable, int like) {
  const CVariable* model = variableAt(like);
  // The new variable must come without terms, so that its column lines up with the rules.
  VOKT_ASSERT(variable->m_ruleTerms.m_nSize == 0);
  int rules = ruleCount();
  // One input per antecedent also when the check below fails: it leaves the
  // buffer as it was, and every inference stores its inputs there.
  std::unique_ptr<double[]> inputs(new double[m_antecedents.m_nSize + 1]());
  appendVariable(m_antecedents, variable);
  delete[] m_inputs;
  m_inputs = inputs.release();
  int k = m_antecedents.m_nSize - 1;
  // The index covers the existing values, so each copied text is shared with the model's value
  // wherever the settings object and grid agree, and a new value is made where they do not.
  CValueIndex values(*this);
  for (int r = 0; r < rules; ++r) {
    const CValue* value = static_cast<CValue*>(m_values.at(model->m_ruleTerms.at(r)));
    appendTerm(*this, values, k, value->m_text);
  }
  // The rules are checked only after every rule has its new antecedent term.
  checkTerms(this);
  return 0;
}

std::unique_ptr<CRuleBase> CRuleBase::derive(const int* ruleMask, const int* roles) const {
  int nAnt = m_antecedents.m_nSize;
  int nSuc = m_succedents.m_nSize;
  // Role per variable in file order: antecedents, then succedents.
  std::vector<int> role(nAnt + nSuc);
  // Without `roles`, antecedents stay 1 and succedents stay 2; a role other than 1 or 2 leaves the
  // variable out of the derived rule base.
  for (int v = 0; v < nAnt + nSuc; ++v) role[v] = roles ? roles[v] : (v < nAnt ? 1 : 2);
  std::vector<const CVariable*> variables;
  for (int v = 0; v < nAnt + nSuc; ++v) variables.push_back(variableAt(v < nAnt ? v : ~(v - nAnt)));
  // A LinC variable as antecedent is refused before anything is built.
  for (int v = 0; v < nAnt + nSuc; ++v)
    if (role[v] == 1 && variables[v]->m_settings->isLinC())
      throw new ESyntax("Takagi-Sugeno or singleton type variable among antecedents", 0,
                        variables[v]->m_name);

  std::unique_ptr<CRuleBase> derived(new CRuleBase());
  derived->m_typeOfDescription = m_typeOfDescription;
  if (m_description) derived->m_description = heapText(m_description);
  derived->m_infMethod = m_infMethod;
  derived->m_defuzzMethod = m_defuzzMethod;
  for (int v = 0; v < nAnt + nSuc; ++v) {
    if (role[v] != 1 && role[v] != 2) continue;
    CDynArray& list = role[v] == 1 ? derived->m_antecedents : derived->m_succedents;
    // `copySettings` makes new settings, which the new variable takes over.
    appendNewVariable(list, variables[v]->m_name, copySettings(variables[v]->m_settings),
                      variables[v]->m_discretization);
  }
  CValueIndex values(*derived);
  for (int r = 0; r < ruleCount(); ++r) {
    // A null mask keeps every rule; a 0 entry drops that rule.
    if (ruleMask && ruleMask[r] == 0) continue;
    std::vector<const char*> terms = termsOf(*this, r);
    int antecedent = 0, succedent = 0;
    // Terms come in file order, and the two counters place each one in the next antecedent or
    // succedent of the derived base, so a variable that changed sides gets a column on its new
    // side.
    for (int v = 0; v < nAnt + nSuc; ++v) {
      if (role[v] == 1) appendTerm(*derived, values, antecedent++, terms[v]);
      if (role[v] == 2) appendTerm(*derived, values, ~succedent++, terms[v]);
    }
  }
  // The buffers come last, because they are sized by the rule count that the columns now give.
  makeRuleBuffers(*derived);
  return derived;
}

// ---- rule bases made without a file ----

CRuleBase::CRuleBase(int nAnt, int nSuc, const char* const* names, const int* roles,
                     const CUniverse* contexts, int discretization)
    : CRuleBase() {
  m_description = heapText("Ahoj");
  // Only the sum counts, taken without overflow; the roles decide the sides.
  const long long entries = static_cast<long long>(nAnt) + nSuc;
  // Role 0 makes an antecedent and role 1 a succedent; any other role skips the entry, though the
  // entry still has its own context index i.
  for (long long i = 0; i < entries; ++i) {
    if (roles[i] != 0 && roles[i] != 1) continue;
    const CInterval& context = contexts->bound(i);
    appendNewVariable(roles[i] == 0 ? m_antecedents : m_succedents, names[i],
                      new CLinguisticSettings(context.low, context.high), discretization);
  }
  m_infMethod = ruleFileInferenceTable[0].method;
  m_defuzzMethod = SimpDefuzzLingExpression;
  makeRuleBuffers(*this);
  m_name = heapText("Default name");
}

CRuleBase::CRuleBase(int typeOfDescription) : CRuleBase() {
  m_description = heapText("Enter your description of the rulebase here.");
  m_name = heapText("Default name");
  m_typeOfDescription = typeOfDescription;
  const int defaultGrid = 301;
  // Example default: antecedent X on [0, 1] with grid 301, and one rule "me" => "me", or "me" =>
  // "0.5" when the succedent is LinC.
  appendNewVariable(m_antecedents, "X", new CLinguisticSettings(0, 1), defaultGrid);
  RuleRow row;
  row.terms.push_back("me");
  if (typeOfDescription == 0) {
    m_infMethod = ruleFileInferenceTable[0].method;
    appendNewVariable(m_succedents, "Y", new CLinguisticSettings(0, 1), defaultGrid);
    row.terms.push_back("me");
  } else {
    m_infMethod = ruleFileInferenceTable[5].method;
    appendNewVariable(m_succedents, "Y", new CLinCSettings(0, 1), defaultGrid);
    row.terms.push_back("0.5");
  }
  RuleRowList list;
  list.add(row);
  // The single row goes through `setRuleRows`, which builds the per-rule buffers and checks the
  // terms.
  setRuleRows(list);
}
