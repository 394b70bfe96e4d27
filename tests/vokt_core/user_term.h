#ifndef USER_TERM_H
#define USER_TERM_H

// Adds user terms to settings in tests.

#include <cstring>

#include "lingset.h"

// Appends a user term of one name; the settings take over the set.
inline void addUserTerm(CBasicSettings& s, const char* name, CFuzzySet* set) {
  char** names = new char* [2] { strdup(name), nullptr };
  s.m_userTerms.setAtGrowing(s.m_userTerms.m_nSize, new CNamedItem{names, set});
}

#endif
