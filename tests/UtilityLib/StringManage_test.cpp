#include "UtilityLib/StringManage.h"
#include <gtest/gtest.h>
