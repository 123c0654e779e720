#include "myaddress.h"
