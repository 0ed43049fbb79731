#include "message/IdMessageClient.h"
