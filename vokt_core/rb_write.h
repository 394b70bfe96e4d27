#ifndef RB_WRITE_H
#define RB_WRITE_H

// The rule-file writer (rb_write_file.cpp), the term check and the rule-base
// error record ESyntaxRB (rb_write.cpp), and the merging of coded rule lists
// (rb_write_merge.cpp).

#include <cstdio>
#include <deque>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "rulebase.h"

// Thrown as ESyntaxRB* by the term check: per rule and variable, 1 where the
// term failed to parse. The catcher releases it with releaseESyntaxRB.
class ESyntaxRB {
 public:
  ESyntaxRB(unsigned char* errAnt, unsigned char* errSuc, CRuleBase* ruleBase);

  unsigned char* errAnt;  // [rule * nAnt + antecedent]
  unsigned char* errSuc;  // [rule * nSuc + succedent]
  CRuleBase* m_ruleBase;  // not owned
};

// Frees both masks with free, then deletes the record.
void releaseESyntaxRB(ESyntaxRB* error);

// The error of a check of rules that the rule base no longer holds (others
// over the same variables took their place again), moved onto the rules it
// holds: the cells of its rule r are those of rule ruleOf[r] of the error,
// with one entry of ruleOf per rule. Takes over and releases the error.
ESyntaxRB* moveRuleErrors(ESyntaxRB* error, const std::vector<int>& ruleOf);

// Most samples that the term meanings of one rule base may take, each fuzzy
// value counted with its variable's whole grid: 2^25 (256 MiB of degrees).
const long long MEANING_SAMPLE_LIMIT = 33554432;

// Recomputes the meaning of every term value once, then the rule specificities
// and the input buffer. Throws ESyntaxRB* after trying every value when
// some term texts do not parse; other errors pass through. A failed check
// leaves the specificities and the input buffer as they were, and every
// inference refuses the rule base until a check succeeds. Throws ESyntax*
// before computing anything for a grid of fewer than 2 points and for
// meanings that could take more samples than MEANING_SAMPLE_LIMIT. The
// settings are left as they are: a user term keeps the universe it was made
// on and is spread over a changed context, as the scale's terms are.
void checkTerms(CRuleBase* ruleBase);

// Writes the rule base in the canonical layout of its text file to the file at
// path (created or truncated) and returns 0. Refusals, thrown as ESyntax*
// before the file is opened: an inference method other than those a rule
// file names (Takagi-Sugeno inference among them), a defuzzification method
// or description type without a keyword, a text that the reader would not
// give back whole ("text does not read back: ..."), and a number that the
// reader would refuse as it reads it back: a context, a discretization, a
// scale or user-term parameters ("value does not read back: " with what it
// is and the variable's name, such as "context of variable 'x'", and the
// number as written as text), a context that lost the symmetry its settings
// were made with ("symmetry of variable 'x'") and a triangle of triangular
// settings that the reader's own triangle of its name would hide. User
// terms and triangles made on another context are written carried onto the
// variable's context, where they keep their place. Also refused: a path
// that cannot be opened ("cannot write file by open") and a failed write or
// close ("cannot write file by write"), both with the path as text. The
// global locale is the classic one while it runs and restored on every exit.
int saveRuleBase(CRuleBase* ruleBase, const char* path);
// The same to an open stream, which is flushed, not closed. Nothing is
// written when the rule base is refused.
int writeRuleBase(CRuleBase* ruleBase, FILE* stream);
// The block of antecedent (side 0) or succedent (side 1) `index`, from 0.
void writeVariable(CRuleBase* ruleBase, FILE* stream, int side, int index);

// The keyword of the method's row in inferenceMethodTable or
// defuzzificationMethodTable; null for a method in no row.
const char* inferenceMethodName(InferenceMethod method);
const char* defuzzificationMethodName(DefuzzificationMethod method);

// Writes text to the file at path (created or truncated). Refuses, as
// ESyntax* with the path as text, a path that cannot be opened ("cannot
// write file by open") and a failed write or close ("cannot write file by
// write").
void writeWholeFile(const char* path, const std::string& text);

// ---- merging of coded rule lists ----
//
// The cells of such a list are term names coded as a letter, the variable
// number, '_' and the term number (p2_5); the last cell of a row is the
// consequent. Neighbouring rules (the same consequent, antecedents that
// differ in at most one column by one term) are merged into groups, each
// written as one rule.

// The number after the last '_' (the whole name without one); numbers past
// the int range are cut to it.
int termIndexOf(const std::string& name);
// The number from the second character up to the last '_' (to the end
// without one); std::out_of_range for an empty name.
int variableNumberOf(const std::string& name);

// One rule in numbers.
struct IndexRow {
  std::vector<int> m_terms;      // the term number of each cell
  std::vector<int> m_variables;  // the variable number of each column

  // std::invalid_argument when the row has not one cell per column.
  IndexRow(const RuleRow& row, const std::vector<int>& variables);
};

// A group of neighbouring rules.
struct RuleGroup {
  std::deque<IndexRow> m_rows;                     // in the order they joined
  std::vector<int> m_variables;                    // the merger's column numbers
  std::vector<std::set<std::string>>& m_newTerms;  // the merger's, not owned
};

class CRuleMerger {
 public:
  CRuleMerger() = default;
  CRuleMerger(const CRuleMerger&) = delete;  // the groups refer to m_newTerms
  CRuleMerger& operator=(const CRuleMerger&) = delete;

  // Merges the rows of the list, the first one giving the column numbers,
  // in place of what the merger held. Errors of the names and rows
  // (std::out_of_range, std::invalid_argument) leave it as it was.
  void merge(const RuleRowList& list);
  // The variable numbers of the first row's names (none for an empty list).
  void readVariables(const RuleRowList& list);
  // Joins the row to every group it neighbours, merging them into the
  // first; a new group when it neighbours none. std::invalid_argument for a
  // row that has not one cell per column.
  void addRow(const IndexRow& row);
  // The merged rules, each followed by an empty line, then the new terms
  // of every column.
  std::ostream& write(std::ostream& out);

  int m_variablesN = 0;
  std::deque<RuleGroup> m_groups;  // in creation order; merged ones stay, empty
  std::vector<int> m_variables;
  std::vector<std::set<std::string>> m_newTerms;  // per column, the spanning terms written
};

std::ostream& operator<<(std::ostream& out, CRuleMerger& merger);

// Appends one IndexRow per row of the list, with the column numbers.
void buildIndexRows(const RuleRowList& list, std::deque<IndexRow>& rows, const std::vector<int>& variables);
// The same consequent, and at most one other cell differing, by one.
// Rows of different lengths are never neighbours.
bool adjacentRows(const IndexRow& b, const IndexRow& a);
bool hasAdjacentRow(const RuleGroup& group, const IndexRow& row);
// One merged rule: per column the shared term, or a new term t_lo_hi
// spanning the group's terms there, which joins the column's new terms.
void writeRuleGroup(const RuleGroup& group, std::ostream& out);
void writeIndexRow(const IndexRow& row, std::ostream& out);
// The cells, each followed by a tab, then the row's count; no line end.
void writeRuleRow(const RuleRow& row, std::ostream& out);
// Every row, each on a line of its own.
void writeRuleRows(const RuleRowList& list, std::ostream& out);
// writeRuleRows into the file at path; refused as writeWholeFile refuses.
void saveRuleRows(const RuleRowList& list, const char* path);

#endif
