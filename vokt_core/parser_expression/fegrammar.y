/* Grammar of term texts. The actions build the expression tree through
   CFEParser, which owns the lexer and the node bookkeeping. */

/* The read-ahead hook below uses the driver's own variables (yychar, yylval,
   yylloc, TOK_FEEMPTY), as the C skeleton of this version names them. */
%require "3.8"
%define api.prefix {fe}
%define api.pure full
%define api.token.prefix {TOK_}
%define parse.error custom
%parse-param {CFEParser* parser}
%lex-param {CFEParser* parser}
%expect 0

/* Locations are not used as such: the default-location hook runs before
   every reduction and reads the lookahead token there (see below). */
%locations

%code requires {
#include <cstdint>
#include "feparser.h"
#include "lingexpr.h"
}

%code {
#include <cstring>

/* The driver reads the lookahead before every action, also before a
   reduction that does not depend on it, so that the actions see the value
   of the token after the reduced phrase. Bison reads it only where the
   action depends on it; this hook, run before every reduction, reads it in
   the remaining states. */
#define YYLLOC_DEFAULT(Current, Rhs, N)                   \
  do {                                                    \
    if (yychar == TOK_FEEMPTY)                            \
      yychar = felex(&yylval, &yylloc, parser);           \
    (Current) = (Rhs)[(N) ? 1 : 0];                       \
  } while (0)

/* Stacks of 200 entries, doubled when full up to 10000. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

static int felex(FESTYPE* value, FELTYPE* location, CFEParser* parser);
static void feerror(FELTYPE* location, CFEParser* parser, const char* message);
}

%union {
  int32_t code;
  double number;
  ELingExpr* expr;
  EFuzzyTerm* fuzzyTerm;
  EZeroTerm* zeroTerm;
}

%token <code> OR 258 AND 259
%token <number> NUM 260
%token <code> ML 261 RO 262 QR 263 VR 264 EX 265 SI 266 VE 267 RA 268
%token <code> ABOUT 269 NOT 270
%token <code> SMALL 271 BIG 272 MEDIUM 273 USERTERM 274
%token <code> UNDEF 275 IGNOR 276 ZERO 277

%left OR
%left AND

%type <expr> expression lingExpression lingBody special fuzzy primary
%type <expr> fuzzyNumber userTerm singleton
%type <fuzzyTerm> fuzzyTerm
%type <zeroTerm> zeroTerm
%type <code> sign edgeAtom mediumAtom edgeHedge zeroHedge anyHedge mediumHedge
%type <code> zeroHedgeWord roughHedge strongHedge ratherHedge notHedge

%start input

%%

input:
    expression                  { parser->m_result = $1; }
  ;

expression:
    lingExpression
  | singleton
  ;

lingExpression:
    lingBody {
      if (!parser->allowsLinguistic()) {
        parser->syntaxError("Linguistic expression is allowed only in linguistic variable.");
        YYABORT;
      }
    }
  ;

lingBody:
    special
  | fuzzy
  ;

special:
    UNDEF                       { $$ = parser->addNode(new EUndefExpr()); }
  | IGNOR                       { $$ = parser->addNode(new EIgnorExpr()); }
  ;

fuzzy:
    primary
  | fuzzy OR fuzzy              { $$ = parser->combine($1, $2, $3); }
  | fuzzy AND fuzzy             { $$ = parser->combine($1, $2, $3); }
  | '(' fuzzy ')'               { $$ = $2; $$->m_bracketed = true; }
  ;

primary:
    fuzzyTerm                   { $$ = $1; }
  | fuzzyNumber
  | userTerm
  | zeroTerm                    { $$ = $1; }
  | sign fuzzyTerm              { $2->m_sign = $1; $$ = $2; }
  | sign zeroTerm               { $2->m_sign = $1; $$ = $2; }
  ;

zeroTerm:
    zeroHedge ZERO {
      $$ = new EZeroTerm($1);
      parser->addNode($$);
    }
  ;

sign:
    '+'                         { $$ = +1; }
  | '-' {
      $$ = -1;
      if (!parser->allowsSign()) {
        parser->syntaxError("Not allowed sign");
        parser->m_status = PARSE_SIGN_REFUSED;
        YYABORT;
      }
    }
  ;

fuzzyTerm:
    edgeHedge edgeAtom {
      $$ = new EFuzzyTerm(parser->m_var, $1, $2);
      parser->addNode($$);
    }
  | mediumHedge mediumAtom {
      $$ = new EFuzzyTerm(parser->m_var, $1, $2);
      parser->addNode($$);
    }
  ;

fuzzyNumber:
    ABOUT NUM                   { $$ = parser->addNode(new EFuzzyNumber(parser->m_var, $1, $2)); }
  ;

edgeAtom:
    SMALL                       { parser->m_lastKind = REDUCED_ATOM; }
  | BIG                         { parser->m_lastKind = REDUCED_ATOM; }
  ;

mediumAtom:
    MEDIUM                      { parser->m_lastKind = REDUCED_ATOM; }
  ;

userTerm:
    USERTERM {
      $$ = parser->addNode(new EUserTerm(parser->m_var, $1));
      parser->m_lastKind = REDUCED_USER_TERM;
    }
  ;

edgeHedge:
    %empty                      { $$ = -1; }
  | anyHedge                    { parser->hedgeReduced(); }
  ;

zeroHedge:
    %empty                      { $$ = -1; }
  | zeroHedgeWord               { parser->hedgeReduced(); }
  ;

anyHedge:
    roughHedge
  | strongHedge
  | ratherHedge
  | notHedge
  ;

mediumHedge:
    %empty                      { $$ = -1; }
  | roughHedge
  | notHedge
  ;

zeroHedgeWord:
    notHedge
  | RO
  ;

roughHedge:
    ML
  | RO
  | QR
  | VR
  ;

strongHedge:
    EX
  | SI
  | VE
  ;

ratherHedge:
    RA
  ;

notHedge:
    NOT
  ;

singleton:
    NUM {
      if (!parser->allowsSingleton()) {
        parser->syntaxError("Singleton is allowed only in singleton variable.");
        YYABORT;
      }
      $$ = parser->addNode(new ESingletonExpr($1));
    }
  ;

%%

/* Hands the parser's token to the driver. A token of 0 or less ends the
   text, except a character above 127, which the lexer returns as a negative
   code: it is passed on as its byte value, which is no token of the grammar. */
static int felex(FESTYPE* value, FELTYPE*, CFEParser* parser)
{
  int32_t token = parser->nextToken();
  if (token < 0)
    token += 256;
  std::memcpy(value, &parser->m_tokenValue, sizeof parser->m_tokenValue);
  parser->m_lookahead = token;
  return token;
}

static int yyreport_syntax_error(const yypcontext_t*, CFEParser* parser)
{
  parser->syntaxError("parse error");
  return 0;
}

/* Called by the driver only when the stacks cannot grow further. */
static void feerror(FELTYPE*, CFEParser* parser, const char*)
{
  parser->syntaxError("parser stack overflow");
}

int32_t CFEParser::runParser()
{
  m_lookahead = NO_LOOKAHEAD;
  return feparse(this);
}
