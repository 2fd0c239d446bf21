#!/usr/bin/env bash
# README's recipes for the inputs are the commands that make the demo: every
# command line of the code blocks in "Making the inputs" is one of
# scripts/make-demo.sh (which runs qz as "$qz" and quietly).
# demo_recipes.sh SOURCE-DIR
set -euo pipefail
src=$1
recipes=$(awk '/^## Making the inputs/{on=1; next} /^## /{on=0} on && /^```/{block=!block; next} on && block' "$src/README.md")
[ -n "$recipes" ] || { echo "demo_recipes: no recipes in README.md" >&2; exit 1; }
made=$(sed -e 's/"\$qz"/qz/' -e 's| >/dev/null$||' "$src/scripts/make-demo.sh")
n=0
while IFS= read -r line; do
    [ -z "$line" ] && continue
    grep -qxF -- "$line" <<<"$made" || { echo "demo_recipes: make-demo.sh does not run: $line" >&2; exit 1; }
    n=$((n + 1))
done <<<"$recipes"
echo "demo_recipes: $n recipe lines, all in make-demo.sh"
