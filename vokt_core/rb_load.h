#ifndef VOKT_RB_LOAD_H
#define VOKT_RB_LOAD_H

// Reading of rule-base text files. The reader itself is CRuleBase::load
// (rulebase.h); this is its helper for user-term blocks.

class CBasicSettings;

// Reads one UserTerm body (the text between "UserTerm" and "End_UserTerm")
// and appends the user term, a parametric set over [low, high], to the
// user terms of settings, which own it from then on. Throws ESyntax* for a
// body without names, with an unknown set type or with missing or bad
// parameters; nothing is appended then.
void parseUserTerm(const char* body, double low, double high, CBasicSettings* settings);

#endif
