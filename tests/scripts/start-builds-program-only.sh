#!/bin/sh
# Runs the start command on a copy of the sources, with the build's ninja only listing the
# commands of the targets it is asked for (-t commands), and checks that it builds the program and
# its help file but no test and no benchmark, then starts the program.
source_dir="$1"
real_ninja=$(command -v ninja) || { echo "ninja is not installed"; exit 77; }
work=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$work"' EXIT
copy="$work/src"
mkdir -p "$copy" "$work/bin"
tar -C "$source_dir" --exclude=./.git --exclude=./build --exclude='./build-*' -cf - . | tar -C "$copy" -xf -

# The ninja the configuration finds: in the program's build folder it logs the commands that
# would build the targets asked for (all without one); everything else (the compiler checks of
# the configuration) really runs.
cat > "$work/bin/ninja" <<WRAPPER
#!/bin/sh
if [ "\$(pwd -P)" = "$copy/build" ]; then
  targets=""
  while [ \$# -gt 0 ]; do
    case "\$1" in
      -j|-l|-k|-C|-f|-d|-t|-w) shift ;;
      -*) ;;
      *) targets="\$targets \$1" ;;
    esac
    shift
  done
  exec "$real_ninja" -t commands \${targets:-all} >> "$work/ninja.log"
fi
exec "$real_ninja" "\$@"
WRAPPER
chmod +x "$work/bin/ninja"
# Nothing is really built, so the program started at the end is a stand-in that says so.
mkdir -p "$copy/build"
printf '#!/bin/sh\necho "program started"\n' > "$copy/build/Ostrelmix"
chmod +x "$copy/build/Ostrelmix"

output=$(cd "$copy" && PATH="$work/bin:$PATH" timeout 240 scripts/start.sh 2>&1)
status=$?
echo "$output" | tail -5
[ "$status" -eq 0 ] || { echo "start command failed ($status)"; exit 1; }
echo "$output" | grep -q "program started" || { echo "the program was not started"; exit 1; }
grep -q -- "-o Ostrelmix " "$work/ninja.log" || { echo "the program is not built"; exit 1; }
if command -v chmcmd >/dev/null 2>&1; then
  grep -q "chmcmd Ostrelmix.hhp" "$work/ninja.log" || { echo "the help file is not built"; exit 1; }
fi
if grep -oE "$copy/(tests|bench)/[^ ]*" "$work/ninja.log" | head -3 | grep .; then
  echo "tests or benchmarks are built"
  exit 1
fi
echo "built: $(wc -l < "$work/ninja.log") commands, the program and its help file only"
