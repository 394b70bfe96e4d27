// A program of a user's own, built against an installed tree: loads a rule
// file of two inputs and prints its crisp output for each CSV row of
// standard input, as vokt-chain prints it.
#include <charconv>
#include <cstdio>

#include <vokt/esyntax.h>
#include <vokt/rulebase.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  CRuleBase rules;
  try {
    rules.load(argv[1]);
    double x[2];
    while (std::scanf("%lf,%lf", &x[0], &x[1]) == 2) {
      char text[32];
      *std::to_chars(text, text + sizeof text - 1, rules.evaluate(x)).ptr = '\0';
      std::puts(text);
    }
  } catch (ESyntax* error) {
    std::fprintf(stderr, "%s\n", error->message);
    delete error;
    return 1;
  }
}
