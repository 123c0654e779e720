#include "selfont.h"
