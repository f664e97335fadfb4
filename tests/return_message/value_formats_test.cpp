#include "return_message/nodes/value_formats.h"

#include <gtest/gtest.h>
int dummy_v;
