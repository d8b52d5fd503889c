#include "core/ztStyles.h"

// Placeholder until the style loader lands.
void ApplyVisualStyle() {}

QStringList VisualStyleNames()
{
    return {QStringLiteral("Default")};
}
