#include "qtseams.h"
