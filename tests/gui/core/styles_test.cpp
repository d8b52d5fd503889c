// The visual style from g_Theme: "Default" in any case is the style and
// palette Qt chose at start, the other offered names switch to their own
// look, an unknown name changes nothing.
#include "core/ztStyles.h"

#include "core/ztGlobals.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <gtest/gtest.h>

namespace {

class VisualStyle : public ::testing::Test
{
protected:
    void TearDown() override
    {
        g_Theme = QStringLiteral("Default");
        ApplyVisualStyle();
        g_Theme = m_theme;
    }
    static QString styleName() { return QApplication::style()->name(); }
    static QColor window() { return QApplication::palette().color(QPalette::Window); }

private:
    QString m_theme = g_Theme;
};

TEST_F(VisualStyle, OfferedNames)
{
    const QStringList names = VisualStyleNames();
    ASSERT_EQ(names.size(), 30);
    EXPECT_EQ(names.first(), QStringLiteral("Default"));
    EXPECT_EQ(names.at(2), QStringLiteral("Amethyst Kamri"));
    EXPECT_EQ(names.last(), QStringLiteral("Windows10"));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
}

TEST_F(VisualStyle, ThemesSwitchAndDefaultReturns)
{
    g_Theme = QStringLiteral("Default");
    ApplyVisualStyle(); // the look at start is taken here
    const QString startStyle = styleName();
    const QColor startWindow = window();

    struct Step {
        const char *theme;
        const char *style; // empty: the start style
        const char *windowColour; // empty: the start colour
    };
    const Step steps[] = {
        {"Cyan Night", "fusion", "#161f24"},
        {"no such theme", "fusion", "#161f24"},    // unknown: unchanged
        {"metropolis ui dark", "fusion", "#2d2d30"}, // any letter case
        {"dEfAuLt", "", ""},
        {"Windows10", "fusion", "#f0f0f0"},
        {"DEFAULT", "", ""},
    };
    for (const Step &s : steps) {
        g_Theme = QString::fromLatin1(s.theme);
        ApplyVisualStyle();
        const QString style = *s.style ? QString::fromLatin1(s.style) : startStyle;
        EXPECT_EQ(styleName().toLower(), style.toLower()) << s.theme;
        EXPECT_EQ(window(), *s.windowColour ? QColor(QString::fromLatin1(s.windowColour)) : startWindow) << s.theme;
    }
}

} // namespace
