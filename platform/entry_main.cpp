// The process entry: runs the application under the runner.
#include "platform/runner.h"

int main() { return orvane::runMain(); }
