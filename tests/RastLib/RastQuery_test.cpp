#include "RastLib/RastQuery.h"
#include <gtest/gtest.h>
