#!/usr/bin/env python3
"""Checks the #include lines under src/ against scripts/include_rules.txt.

    scripts/checkdeps.py [--root DIR] [--rules FILE] [--qt-headers DIR]

Prints one line per include that crosses a layer and exits 1 when there is
any; exits 0 and prints nothing else than a summary when all is well.
"""
import argparse
import fnmatch
import os
import re
import subprocess
import sys

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
RULE_RE = re.compile(r"^(\S+?)\s*:\s*(.*)$")
QT_RULE_RE = re.compile(r"^(\S+)\s+forbids\s+Qt\s*:\s*(.*)$")
# Modules whose headers stay allowed even when a forbidden module repeats a name.
ALLOWED_QT_MODULES = ("QtCore", "QtGui", "QtNetwork", "QtXml", "QtConcurrent", "QtSql", "QtSvg", "QtDBus")


class Rules:
    def __init__(self):
        self.folders = {}      # folder -> [allowed folders]
        self.wildcards = {}    # parent folder -> [allowed folders]
        self.qt = []           # (folder, [module patterns])

    @staticmethod
    def parse(path):
        rules = Rules()
        with open(path, encoding="utf-8") as f:
            for number, raw in enumerate(f, 1):
                line = raw.split("#", 1)[0].strip()
                if not line:
                    continue
                m = QT_RULE_RE.match(line)
                if m:
                    rules.qt.append((m.group(1).rstrip("/"), m.group(2).split()))
                    continue
                m = RULE_RE.match(line)
                if not m:
                    raise SystemExit(f"{path}:{number}: cannot read the rule: {line}")
                folder, allowed = m.group(1).rstrip("/"), [a.rstrip("/") for a in m.group(2).split()]
                if folder.endswith("/*"):
                    rules.wildcards[folder[:-2]] = allowed
                else:
                    rules.folders[folder] = allowed
        return rules

    def allowed_for(self, rel_dir):
        """(rule name, allowed folders) for a file in rel_dir, or None."""
        best = None
        for folder, allowed in self.folders.items():
            if within(rel_dir, folder) and (best is None or len(folder) > len(best[0])):
                best = (folder, allowed)
        for parent, allowed in self.wildcards.items():
            if not within(rel_dir, parent) or rel_dir == parent:
                continue
            name = rel_dir[len(parent) + 1:].split("/")[0]
            own = parent + "/" + name
            # An exact line for that sub-folder (or deeper) wins.
            if best is not None and len(best[0]) >= len(own):
                continue
            # "x/*" among the allowed folders: x's sub-folder of the same name.
            named = [a[:-2] + "/" + name if a.endswith("/*") else a for a in allowed]
            best = (parent + "/*", named + [own])
        return best

    def forbidden_modules_for(self, rel_dir):
        patterns = []
        for folder, modules in self.qt:
            if within(rel_dir, folder):
                patterns.extend(modules)
        return patterns


def within(path, folder):
    return path == folder or path.startswith(folder + "/")


def qt_header_root(explicit):
    if explicit:
        return explicit
    for tool in ("qtpaths6", "qmake6"):
        try:
            out = subprocess.run([tool, "--query" if tool == "qtpaths6" else "-query",
                                  "QT_INSTALL_HEADERS"], capture_output=True, text=True, check=True)
            path = out.stdout.strip()
            if os.path.isdir(path):
                return path
        except (OSError, subprocess.CalledProcessError):
            pass
    for path in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/qt6"):
        if os.path.isdir(path):
            return path
    return None


class QtHeaders:
    """Which Qt module a header name such as <QWidget> belongs to."""

    def __init__(self, root):
        self.modules = {}  # header name -> set of modules
        if not root:
            return
        for module in sorted(os.listdir(root)):
            folder = os.path.join(root, module)
            if not module.startswith("Qt") or not os.path.isdir(folder):
                continue
            for name in os.listdir(folder):
                if os.path.isfile(os.path.join(folder, name)):
                    self.modules.setdefault(name, set()).add(module)

    def module_of(self, include):
        first, _, rest = include.partition("/")
        if rest and first.startswith("Qt"):
            return {first}
        return self.modules.get(include, set())


def matches(module, patterns):
    return any(fnmatch.fnmatchcase(module, p) for p in patterns)


def resolve(root, rel_file, include):
    """The include's path relative to root when it names a file of the tree."""
    rel_dir = os.path.dirname(rel_file)
    candidates = [rel_dir]
    if rel_file.startswith(("src/gui/", "src/app/")):
        candidates.append("src/gui")
    candidates.append("src/base")
    for base in candidates:
        path = os.path.normpath(os.path.join(base, include))
        if os.path.isfile(os.path.join(root, path)):
            return path
    return None


def check(root, rules, qt):
    problems = []
    checked = 0
    for top in ("src",):
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                rel_file = os.path.relpath(os.path.join(folder, name), root)
                rel_dir = os.path.dirname(rel_file)
                rule = rules.allowed_for(rel_dir)
                forbidden = rules.forbidden_modules_for(rel_dir)
                checked += 1
                if rule is None:
                    problems.append(f"{rel_file}: no rule covers its folder {rel_dir}")
                    continue
                rule_name, allowed = rule
                with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE_RE.match(line)
                        if not m:
                            continue
                        kind, include = m.groups()
                        where = f"{rel_file}:{number}"
                        if forbidden:
                            bad = sorted(mod for mod in qt.module_of(include)
                                         if matches(mod, forbidden))
                            ok = any(mod in ALLOWED_QT_MODULES for mod in qt.module_of(include))
                            if bad and not ok:
                                problems.append(f"{where}: includes <{include}> of {bad[0]}, "
                                                f"which {rule_name.split('/*')[0]} must not use")
                                continue
                        if kind != '"':
                            continue
                        target = resolve(root, rel_file, include)
                        if target is None:
                            continue
                        target_dir = os.path.dirname(target)
                        if within(target_dir, rel_dir) or any(within(target_dir, a) for a in allowed):
                            continue
                        problems.append(f'{where}: includes "{include}" ({target}), '
                                        f"but {rule_name} may only include from {' '.join(allowed)}")
    return problems, checked


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.strip().splitlines()[0])
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--rules", default=None)
    parser.add_argument("--qt-headers", default=None)
    args = parser.parse_args(argv)
    rules = Rules.parse(args.rules or os.path.join(args.root, "scripts", "include_rules.txt"))
    qt_root = qt_header_root(args.qt_headers)
    if qt_root is None:
        print("checkdeps: Qt headers not found; Qt module rules are not checked", file=sys.stderr)
    problems, checked = check(args.root, rules, QtHeaders(qt_root))
    for p in problems:
        print(p)
    print(f"checkdeps: {checked} files, {len(problems)} include(s) against the rules")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
