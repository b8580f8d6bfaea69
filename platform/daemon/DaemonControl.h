// For hosts and tests: the daemon's own side of its interface.
#pragma once

class LocalLogBuffer;

// Makes `buffer`, which is not owned, the answer of `getLogBuffInst`. Call it before anything logs.
void setLogBuffInst(LocalLogBuffer* buffer);
