// Merging of coded rule lists: neighbouring rules join one group, which is
// written as one rule spanning their terms; and the plain text of a rule list.
//
// Numbers are written through std::to_string, so that the locale of the
// stream never groups their digits.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "rb_write.h"

namespace {

// The integer at the start of text as atoi reads it, cut to the int range.
int codeNumber(const std::string& text) {
  // strtoll stops at the first non-digit, so a text without leading digits such as "x" gives 0,
  // and "99999999999" is clamped to INT_MAX.
  const long long number = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::min<long long>(std::max<long long>(number, INT_MIN), INT_MAX));
}

std::string termName(int variable, int term) {
  return "p" + std::to_string(variable) + "_" + std::to_string(term);
}

// Variable numbers come only from the term names of the first row, and an empty list gives no
// columns.
std::vector<int> columnNumbers(const RuleRowList& list) {
  std::vector<int> variables;
  if (!list.rows.empty())
    for (const std::string& name : list.rows.front().terms) variables.push_back(variableNumberOf(name));
  return variables;
}

void requireColumns(size_t cells, size_t columns) {
  if (cells != columns)
    throw std::invalid_argument("rule row of " + std::to_string(cells) + " cells, " +
                                std::to_string(columns) + " columns expected");
}

}  // namespace

int termIndexOf(const std::string& name) {
  // Reads the digits after the last '_', so "p3_12" gives 12. A name without '_' is read whole, so
  // "p3" gives 0.
  const size_t last = name.rfind('_');
  return codeNumber(last == std::string::npos ? name : name.substr(last + 1));
}

int variableNumberOf(const std::string& name) {
  const size_t last = name.rfind('_');
  // Takes the text between the first character and the last '_', so "p3_12" gives substr(1, 1),
  // which is "3", and the result is 3.
  const size_t length = last == std::string::npos ? std::string::npos : last > 0 ? last - 1 : 0;
  return codeNumber(name.substr(1, length));
}

IndexRow::IndexRow(const RuleRow& row, const std::vector<int>& variables) : m_variables(variables) {
  // A row whose cell count differs from the column count throws std::invalid_argument.
  requireColumns(row.terms.size(), variables.size());
  for (const std::string& name : row.terms) m_terms.push_back(termIndexOf(name));
}

void buildIndexRows(const RuleRowList& list, std::deque<IndexRow>& rows, const std::vector<int>& variables) {
  for (const RuleRow& row : list.rows) rows.emplace_back(row, variables);
}

bool adjacentRows(const IndexRow& b, const IndexRow& a) {
  // Rows are adjacent when they have the same length and the same last term, and at most one other
  // term differs, by exactly 1. For example, (1,2,5) and (1,3,5) are adjacent, while (1,4,5) and
  // (2,3,5) are not adjacent to (1,2,5).
  const size_t n = a.m_terms.size();
  if (b.m_terms.size() != n) return false;
  if (n == 0) return true;
  if (b.m_terms[n - 1] != a.m_terms[n - 1]) return false;
  int differing = 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    // The difference is taken in long long, so INT_MIN minus INT_MAX cannot overflow.
    const long long step = static_cast<long long>(b.m_terms[i]) - a.m_terms[i];
    if (step == 0) continue;
    if ((step != 1 && step != -1) || ++differing > 1) return false;
  }
  return true;
}

bool hasAdjacentRow(const RuleGroup& group, const IndexRow& row) {
  return std::any_of(group.m_rows.begin(), group.m_rows.end(),
                     [&](const IndexRow& member) { return adjacentRows(member, row); });
}

void CRuleMerger::merge(const RuleRowList& list) {
  std::vector<int> variables = columnNumbers(list);
  std::deque<IndexRow> rows;
  // Every row is converted before the old groups are cleared, so a ragged list throws and leaves
  // the previous groups and terms in place.
  buildIndexRows(list, rows, variables);
  m_groups.clear();
  m_variablesN = static_cast<int>(variables.size());
  m_newTerms.assign(variables.size(), std::set<std::string>());
  m_variables = std::move(variables);
  for (const IndexRow& row : rows) addRow(row);
}

void CRuleMerger::readVariables(const RuleRowList& list) { m_variables = columnNumbers(list); }

void CRuleMerger::addRow(const IndexRow& row) {
  requireColumns(row.m_terms.size(), m_variables.size());
  RuleGroup* target = nullptr;
  // The first group with an adjacent member takes the row, and each later adjacent group is
  // emptied into it. For example, the groups {(1,5)} and {(3,5)} plus the row (2,5) become
  // {(1,5),(2,5),(3,5)}.
  for (RuleGroup& group : m_groups) {
    if (!hasAdjacentRow(group, row)) continue;
    if (!target) {
      target = &group;
      target->m_rows.push_back(row);
      continue;
    }
    target->m_rows.insert(target->m_rows.end(), group.m_rows.begin(), group.m_rows.end());
    // Emptied groups stay in m_groups, and write skips them.
    group.m_rows.clear();
  }
  if (!target) m_groups.push_back(RuleGroup{std::deque<IndexRow>{row}, m_variables, m_newTerms});
}

std::ostream& CRuleMerger::write(std::ostream& out) {
  for (const RuleGroup& group : m_groups) {
    if (group.m_rows.empty()) continue;
    writeRuleGroup(group, out);
    out << '\n';
  }
  // The new terms are filled by writeRuleGroup during the loop above, so they list only the spans
  // of the groups written in this call.
  out << "new terms:\n";
  for (int i = 0; i < m_variablesN; ++i) {
    out << "var " << std::to_string(i) << ":\t";
    for (const std::string& name : m_newTerms.at(i)) out << name << '\t';
    out << '\n';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, CRuleMerger& merger) { return merger.write(out); }

void writeRuleGroup(const RuleGroup& group, std::ostream& out) {
  const size_t n = group.m_rows.empty() ? 0 : group.m_rows.front().m_terms.size();
  for (size_t i = 0; i < n; ++i) {
    // For each column, the lowest and highest term index in the group are found.
    int lo = INT_MAX, hi = INT_MIN;
    for (const IndexRow& row : group.m_rows) {
      lo = std::min(lo, row.m_terms.at(i));
      hi = std::max(hi, row.m_terms.at(i));
    }
    std::string name = termName(group.m_variables.at(i), lo);
    if (lo != hi) {
      // A span of terms becomes a new term. For example, rows (1,5), (2,5) and (3,5) over
      // variables 3 and 7 are written as "t_1_3" and then "p7_5".
      name = "t_" + std::to_string(lo) + "_" + std::to_string(hi);
      group.m_newTerms.at(i).insert(name);
    }
    out << '"' << name << "\"\t";
  }
  out << '\n';
}

void writeIndexRow(const IndexRow& row, std::ostream& out) {
  for (size_t i = 0; i < row.m_terms.size(); ++i)
    out << termName(row.m_variables.at(i), row.m_terms[i]) << '\t';
}

void writeRuleRow(const RuleRow& row, std::ostream& out) {
  for (const std::string& cell : row.terms) out << cell << '\t';
  // The count follows the last cell, with no tab after it.
  out << std::to_string(row.count);
}

void writeRuleRows(const RuleRowList& list, std::ostream& out) {
  for (const RuleRow& row : list.rows) {
    writeRuleRow(row, out);
    out << '\n';
  }
}

void saveRuleRows(const RuleRowList& list, const char* path) {
  // The whole text is built in memory and handed to writeWholeFile in a single call.
  std::ostringstream text;
  writeRuleRows(list, text);
  writeWholeFile(path, text.str());
}
