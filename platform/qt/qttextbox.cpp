#include "qttextbox.h"
