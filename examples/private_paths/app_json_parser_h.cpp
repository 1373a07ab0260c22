// Must not compile: "app/json_parser.h" is not part of what the library offers its users.
#include "app/json_parser.h"
