// Precompiled once for the widget-free test support and the base test programs.
#pragma once
#ifdef __cplusplus
#include "vx_base_pch.h"
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
