#include "printrun.h"
