#include "margin.h"
