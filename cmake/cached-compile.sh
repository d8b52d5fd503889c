#!/usr/bin/env bash
# Compiler launcher: every compile goes through ccache so that a clone in
# another folder (CI's) compiles from what an earlier build of the same
# sources stored.
#   cached-compile.sh SOURCE_ROOT COMPILER ARGS...
# Paths below the source root are hashed relative to it and the working folder
# is left out. Things ccache does not rebase on its own are handled here:
# an absolute path in a plain argument (clang gets the precompiled header as
# "-Xclang -include -Xclang /abs/cmake_pch.hxx"), made relative to the build
# folder; and clang's check of a precompiled header, which ccache makes by the
# header's .sum file: it is written here from the arguments and every input
# of the header with the source root left out, since CMake's cmake_pch.hxx
# names its headers by absolute path.
set -euo pipefail
root=$1
shift
export CCACHE_BASEDIR=$root
export CCACHE_NOHASHDIR=true
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_PCH_EXTSUM=true
# On a miss ccache would run the preprocessor over the whole unit to look for
# a second chance; it takes the compiler's own dependency file instead (about
# a tenth of a rebuild's processor time after a header change).
export CCACHE_DEPEND=true

# CMake's unity sources include their files by absolute path; a copy beside
# each names them relative to itself, so it reads the same in every clone.
relative_unity() {
  local src=$1 dir up copy
  dir=$(dirname "$src")
  [[ $dir = /* ]] || dir=$PWD/$dir
  up=$(realpath --relative-to="$dir" "$root")
  copy=${src%.cxx}.rel.cxx
  sed "s|^#include \"$root/|#include \"$up/|" "$src" >"$copy.tmp"
  if cmp -s "$copy.tmp" "$copy"; then rm -f "$copy.tmp"; else mv "$copy.tmp" "$copy"; fi
  printf '%s' "$copy"
}

args=()
out=""
depfile=""
prev=""
for a in "$@"; do
  case $a in
    "$PWD"/*) a=${a#"$PWD"/} ;;
  esac
  case $prev in
    -o) out=$a ;;
    -MF) depfile=$a ;;
    -c) case $a in */Unity/unity_*_cxx.cxx) a=$(relative_unity "$a") ;; esac ;;
  esac
  args+=("$a")
  prev=$a
done

case $out in
  *.pch | *.gch) ;;
  *) exec ccache "${args[@]}" ;;
esac

# A stale .sum would make ccache trust a header built from other inputs.
rm -f "$out.sum"
ccache "${args[@]}"
python3 - "$root" "$out" "$depfile" "${args[@]}" <<'EOF'
import hashlib, os, sys
root, out, depfile, args = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
h = hashlib.sha256()
def add(data):
    h.update(data.replace(root.encode(), b"<root>"))
    h.update(b"\0")
for a in args:
    add(a.encode())
if depfile and os.path.exists(depfile):
    text = open(depfile, encoding="utf-8", errors="surrogateescape").read()
    text = text.replace("\\\n", " ")
    _, _, deps = text.partition(":")
    for dep in sorted(set(deps.split())):
        if dep == out:
            continue
        add(dep.encode("utf-8", "surrogateescape"))
        try:
            with open(dep, "rb") as f:
                add(f.read())
        except OSError:
            add(b"<missing>")
with open(out + ".sum", "w") as f:
    f.write(h.hexdigest() + "\n")
EOF
