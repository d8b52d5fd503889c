"""Cases of the include-rule check on a small tree of its own."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import checkdeps  # noqa: E402

RULES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "include_rules.txt")

# Headers of the tree: every include below names one of them.
TREE = [
    "src/base/platform/P.h", "src/base/generalutils/G.h", "src/base/core/C.h",
    "src/base/web/W.h", "src/base/analysis/A.h", "src/base/ranking/R.h", "src/base/submission/B.h",
    "src/gui/core/GC.h", "src/gui/web/GW.h", "src/gui/shell/S.h",
    "src/gui/analysis/GA.h", "src/gui/ranking/GR.h",
]
QT = {"QtCore": ["QString"], "QtGui": ["QAction", "QImage"], "QtWidgets": ["QWidget", "QLabel"],
      "QtWebEngineCore": ["QWebEnginePage"], "QtPrintSupport": ["QPrinter"], "QtCharts": ["QChart"]}

# (file, include line, allowed)
CASES = [
    ("src/base/platform/x.cpp", '#include "platform/P.h"', True),
    ("src/base/platform/x.cpp", '#include "generalutils/G.h"', False),
    ("src/base/generalutils/x.cpp", '#include "platform/P.h"', True),
    ("src/base/generalutils/x.cpp", '#include "web/W.h"', False),
    ("src/base/generalutils/x.cpp", '#include "core/C.h"', False),
    ("src/base/core/x.cpp", '#include "web/W.h"', True),
    ("src/base/web/x.cpp", '#include "core/C.h"', True),
    ("src/base/core/x.cpp", '#include "analysis/A.h"', False),
    ("src/base/analysis/x.cpp", '#include "core/C.h"', True),
    ("src/base/analysis/x.cpp", '#include "analysis/A.h"', True),
    ("src/base/analysis/x.cpp", '#include "A.h"', True),
    ("src/base/analysis/x.cpp", '#include "ranking/R.h"', False),
    ("src/base/core/x.cpp", "#include <QString>", True),
    ("src/base/core/x.cpp", "#include <QAction>", True),
    ("src/base/core/x.cpp", "#include <QWidget>", False),
    ("src/base/core/x.cpp", "#include <QtWidgets/QLabel>", False),
    ("src/base/web/x.cpp", "#include <QWebEnginePage>", False),
    ("src/base/analysis/x.cpp", "#  include <QPrinter>", False),
    ("src/base/core/x.cpp", "#include <QChart>", False),
    ("src/gui/core/x.cpp", "#include <QWidget>", True),
    ("src/gui/core/x.cpp", '#include "web/GW.h"', True),
    ("src/gui/core/x.cpp", '#include "core/C.h"', True),
    ("src/gui/core/x.cpp", '#include "shell/S.h"', False),
    ("src/gui/web/x.cpp", '#include "analysis/GA.h"', False),
    ("src/gui/analysis/x.cpp", '#include "core/GC.h"', True),
    ("src/gui/analysis/x.cpp", '#include "analysis/A.h"', True),
    ("src/gui/analysis/x.cpp", '#include "shell/S.h"', False),
    ("src/gui/analysis/x.cpp", '#include "ranking/GR.h"', False),
    ("src/gui/shell/x.cpp", '#include "analysis/GA.h"', True),
    ("src/gui/shell/x.cpp", '#include "ranking/R.h"', True),
    # A feature's gui half reaches its own base half, never another feature's.
    ("src/gui/ranking/x.cpp", '#include "ranking/R.h"', True),
    ("src/gui/ranking/x.cpp", '#include "analysis/A.h"', False),
    ("src/gui/analysis/x.cpp", '#include "ranking/R.h"', False),
    ("src/gui/submission/x.cpp", '#include "submission/B.h"', True),
    ("src/gui/submission/x.cpp", '#include "ranking/R.h"', False),
    ("src/gui/submission/x.cpp", '#include "generalutils/G.h"', True),
    ("src/gui/submission/x.cpp", '#include "web/GW.h"', True),
    # The shared gui folders stay below every feature.
    ("src/gui/core/x.cpp", '#include "analysis/A.h"', False),
    ("src/gui/web/x.cpp", '#include "ranking/R.h"', False),
    ("src/app/vantrix11/main.cpp", '#include "shell/S.h"', True),
    ("src/base/core/x.cpp", '#include "ui_Generated.h"', True),
]


class IncludeRules(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        for path in TREE:
            self.write(path, "")
        self.qt = os.path.join(self.root, "qt")
        for module, headers in QT.items():
            for h in headers:
                self.write(os.path.join("qt", module, h), "")

    def tearDown(self):
        self.dir.cleanup()

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def problems(self):
        rules = checkdeps.Rules.parse(RULES)
        found, _ = checkdeps.check(self.root, rules, checkdeps.QtHeaders(self.qt))
        return found

    def test_cases(self):
        for file, line, allowed in CASES:
            with self.subTest(file=file, line=line):
                self.write(file, "// a file\n" + line + "\n")
                found = [p for p in self.problems() if p.startswith(file + ":")]
                self.assertEqual(not found, allowed, found)
                if found:
                    self.assertIn(":2:", found[0])
                os.remove(os.path.join(self.root, file))

    def test_a_folder_without_rule_is_reported(self):
        self.write("src/tools/x.cpp", "")
        self.assertTrue(any("no rule covers" in p for p in self.problems()))

    def test_exit_code_tells_the_result(self):
        self.assertEqual(checkdeps.main(["--root", self.root, "--rules", RULES, "--qt-headers", self.qt]), 0)
        self.write("src/base/platform/bad.cpp", '#include "core/C.h"\n')
        self.assertEqual(checkdeps.main(["--root", self.root, "--rules", RULES, "--qt-headers", self.qt]), 1)


if __name__ == "__main__":
    unittest.main()
