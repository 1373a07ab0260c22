// Must not compile: "scanner/character_source.h" is not part of what the library offers its users.
#include "scanner/character_source.h"
