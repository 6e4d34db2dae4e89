#include "API5500.h"

// The program uses the filter with double samples only.
template class API5500<double>;
