#include "qtprinter.h"
