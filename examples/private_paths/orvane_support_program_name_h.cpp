// Must not compile: "orvane/support/program_name.h" is not part of what the library offers its users.
#include "orvane/support/program_name.h"
