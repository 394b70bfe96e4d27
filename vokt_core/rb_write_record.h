#ifndef RB_WRITE_RECORD_H
#define RB_WRITE_RECORD_H

// What the last successful term check of a rule base derived the meanings,
// the rule specificities and the input buffer from, so that a check that
// could only give the same again is skipped.
//
// The record of a rule base holds everything the check reads: the value
// table (values, their texts, their variables, their meanings and the
// meanings' buffers), every variable's grid and settings with their whole
// contents (class, context, scale, user terms, operators and their names),
// the antecedents' rule columns, the rounding mode and the decimal point
// that number texts are read with. A check drops the record when it starts and writes it anew
// when it succeeds; computing a meaning through this library's code and the
// end of the rule base drop it too. Each library that links this code keeps
// its own records, and objects made by another library run that library's
// code: so a meaning must also still lie on its variable's current context
// and grid, whoever derived it. What the check derives (a meaning's degrees,
// the specificities) is not compared: a program that writes into it keeps
// what it wrote until the next check that runs. Builds that define
// VOKT_VERIFY_SKIPPED_CHECKS (the sanitizer build) run the full check beside
// every skipped one and stop where it derives other than the check that
// wrote the record; there too a program keeps what it wrote.

class CRuleBase;

// checkTerms, unless the rule base holds exactly what its last successful
// check read, every meaning being the one that check derived, still on its
// variable's current context and grid.
void checkTermsWhenChanged(CRuleBase* ruleBase);

// Writes the record of a rule base whose check has just succeeded.
void recordTermCheck(const CRuleBase& ruleBase);

// Drops the record of a rule base; the pointer is not read.
void forgetTermCheck(const CRuleBase* ruleBase);

#endif
