// The process entry on a POSIX system: the same run as WinMain's.
#include "platform/process_entry.h"

int main(int argc, char** argv) { return orvane::runProcess(argc > 0 ? argv[0] : nullptr); }
