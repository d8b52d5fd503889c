// Precompiled once for every test program (they share one set of flags).
#pragma once
#ifdef __cplusplus
#include "vx_gui_pch.h"
#include <QTemporaryDir>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#endif
