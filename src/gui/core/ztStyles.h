#pragma once
// The visual style of the three programs, from the setting g_Theme: "Default"
// (any case) is the platform's own style; the other names map to a Qt style
// or a style sheet. Never raises: a failure keeps the current style.
#include <QStringList>

void ApplyVisualStyle();
// The names the options dialog offers, "Default" first.
QStringList VisualStyleNames();
