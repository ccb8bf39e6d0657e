#include "app/Orodja.h"
