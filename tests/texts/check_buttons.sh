#!/usr/bin/env bash
# What the mouse's buttons do agrees wherever it is told: the two models of the tests (the
# desktop's, as MODEL-SCENE prints it, and the page's) drag and tilt with the same buttons; the
# page's long press gives that button that tilts, and its finger the one that drags; and every
# text that says what a button does names the models' (the README, the man page, AppStream
# and the package's description as CMake made them in BUILD-DIR, the zip's README.txt, the
# page's help, docs/web.md and the program's opening comments).
# Usage: check_buttons.sh SOURCE-DIR BUILD-DIR MODEL-SCENE
set -euo pipefail
source=$1 build=$2 model_scene=$3
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tests/texts/says.sh
. "$source/tests/texts/says.sh"
# shellcheck source=tools/scratch.sh
. "$source/tools/scratch.sh"
command -v node >/dev/null || skip "Node.js is not installed (./test.sh installs it)"

read -r drag tilt <<<"$("$model_scene" | sed -n 's/^buttons //p')"
page=$(cd "$source/harness/live_page" && node --input-type=module -e "
    import { Buttons, GlutButtons } from './scene_model.mjs';
    console.log([Buttons.drag, Buttons.tilt, GlutButtons[Buttons.drag], GlutButtons[Buttons.tilt]].join(' '));")
read -r page_drag page_tilt drag_number tilt_number <<<"$page"
[ "$page_drag $page_tilt" = "$drag $tilt" ] ||
    fail "the models disagree on the buttons that drag and tilt: the desktop's (harness/scene_model/scene_model.h) $drag and $tilt, the page's (harness/live_page/scene_model.mjs) $page_drag and $page_tilt"

shim=$source/web/shims/glut_touch.js
for each in "DragButton $drag_number drags" "TiltButton $tilt_number tilts"; do
    read -r name number what <<<"$each"
    grep -qE "var $name = $number;" "$shim" ||
        fail "web/shims/glut_touch.js's $name is not $number, GLUT's number of the button that $what in the models"
done
echo "web/shims/glut_touch.js: the finger is button $drag_number, the long press button $tilt_number"

# The models' buttons, in any case: a sentence may begin with one.
why="the models' buttons drag with the $drag and tilt with the $tilt"
says "$source/README.md" "**$drag mouse button**: press inside the shape and move the mouse to drag it" "$why" -i
says "$source/README.md" "**$tilt mouse button**: click inside the shape to turn it into the diamond" "$why" -i
man=$build/packaging/interactive-rectangle.1
says "$man" ".B $drag button Pressed inside the shape, drags it" "$why" -i
says "$man" ".B $tilt button Clicked inside the shape, turns it into the diamond" "$why" -i
says "$man" "carries it along until the $drag button is released" "$why" -i
says "$(echo "$build"/packaging/*.metainfo.xml)" "The $drag mouse button, pressed inside the shape, drags it." "$why" -i
says "$(echo "$build"/packaging/*.metainfo.xml)" "The $tilt mouse button turns it into the diamond" "$why" -i
[ -f "$build/packaging/debian.substvars" ] || fail "no $build/packaging/debian.substvars (CMake makes it)"
new_scratch
# shellcheck disable=SC2016 # the substitution variable's name, as the file has it
sed 's/^rect:Description=//; s/\${Newline}/\n/g' "$build/packaging/debian.substvars" >"$scratch/description"
says "$scratch/description" "the $drag mouse button drags it, and the $tilt mouse button turns it into the diamond" "$why" -i
says "$build/README.txt" "Press the $drag mouse button inside the square and move the mouse to drag it. Click the $tilt button inside it to turn it into a diamond" "$why" -i
says "$source/web/index.html" "drag the square with the $drag button; a $tilt click on it turns it into a diamond" "$why" -i
says "$source/docs/web.md" "drag the square with the $drag button; a $tilt click on it turns it into the diamond" "$why" -i
says "$source/docs/web.md" "is the $tilt button and turns it into the diamond" "$why" -i
says "$source/src/input/mouse.h" "the $drag button drags the shape, the $tilt button tilts it" "$why" -i
says "$source/src/app/main.cpp" "// $drag drag moves the shape when pressed inside it" "$why" -i
says "$source/src/app/main.cpp" "// $tilt click turns the shape into its inscribed diamond" "$why" -i
