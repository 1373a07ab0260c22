// Must not compile: "support/program_name.h" is not part of what the library offers its users.
#include "support/program_name.h"
