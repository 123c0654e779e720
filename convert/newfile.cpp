#include "newfile.h"
