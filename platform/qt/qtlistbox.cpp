#include "qtlistbox.h"
