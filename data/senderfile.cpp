#include "senderfile.h"
