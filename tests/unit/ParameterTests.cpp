#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "Identifiers.h"

TEST (Parameters, Placeholder)
{
    PluginProcessor p;
    EXPECT_EQ (p.getParameters().size(), 41);
}
