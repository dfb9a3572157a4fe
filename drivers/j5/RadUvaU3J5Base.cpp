#include "drivers/j5/RadUvaU3J5Base.h"

CRadUvaU3J5Base::~CRadUvaU3J5Base() = default;
