#ifndef EXPR_FIXTURE_H
#define EXPR_FIXTURE_H

// Helpers shared by the tests of the expression classes and the parser.

#include <cstring>
#include <initializer_list>

#include "lingset.h"

// Appends a user term with the given alternative names and no set.
inline void addUserTerm(CBasicSettings& settings, std::initializer_list<const char*> names) {
  CNamedItem* item = new CNamedItem;
  item->m_names = new char*[names.size() + 1];
  size_t i = 0;
  for (const char* name : names) item->m_names[i++] = strdup(name);
  item->m_names[i] = nullptr;
  item->m_item = nullptr;
  settings.m_userTerms.setAtGrowing(settings.m_userTerms.m_nSize, item);
}

#endif
