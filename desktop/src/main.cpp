/*
 * Process entry point; run supplies the exit status.
 */
#include "lib.h"

int main() {
  return tolvaren::run();
}
