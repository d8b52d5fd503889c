/*
 * Checks that --version is found behind another argument, prints program name and version on one
 * line and returns true, and that without it the result is false.
 */
#include "core/AppInfo.h"

#include <gtest/gtest.h>

TEST(AppInfo, VersionArgumentIsRecognisedAnywhere)
{
    char prog[] = "x", other[] = "-analysis", ver[] = "--version";
    char *with[] = {prog, other, ver};
    char *without[] = {prog, other};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(vx::handleVersionArgument(3, with, "vantrix11"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "vantrix11 11.0.0\n");
    EXPECT_FALSE(vx::handleVersionArgument(2, without, "vantrix11"));
}
