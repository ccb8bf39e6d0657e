#include "link/U380_BiSS_bidirectional.h"
