// The benchmarks' heap-allocation counter, once in this binary.
#include "HeapAllocationCounter.h"
