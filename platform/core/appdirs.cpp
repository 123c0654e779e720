#include "appdirs.h"
