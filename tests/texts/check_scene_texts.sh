#!/usr/bin/env bash
# The window and the square agree wherever they are told: the two models of the tests (the
# desktop's, as MODEL-SCENE prints it, and the page's) have the same title, window size,
# square and inset; and every text that states one of them states the models': the README,
# the man page as CMake made it in BUILD-DIR, the docs and the Windows manifest.
# Usage: check_scene_texts.sh SOURCE-DIR BUILD-DIR MODEL-SCENE
set -euo pipefail
source=$1 build=$2 model_scene=$3
# shellcheck source=tests/verdicts.sh
. "$source/tests/verdicts.sh"
# shellcheck source=tests/texts/says.sh
. "$source/tests/texts/says.sh"
command -v node >/dev/null || skip "Node.js is not installed (./test.sh installs it)"

desktop=$("$model_scene")
fact() { sed -n "s/^$1 //p" <<<"$desktop"; }
title=$(fact title)
read -r x y width height <<<"$(fact window)"
read -r left top side <<<"$(fact square)"
inset=$(fact inset)
page=$(cd "$source/harness/live_page" && node --input-type=module -e "
    import { Canvas, DiamondInset, StartSquare } from './scene_model.mjs';
    const { left, top, size } = StartSquare;
    console.log([Canvas.title, Canvas.width, Canvas.height, left, top, size, DiamondInset].join('|'));")
wanted="$title|$width|$height|$left|$top|$side|$inset"
[ "$page" = "$wanted" ] ||
    fail "the models disagree on the scene (title|width|height|left|top|side|inset): the desktop's (harness/scene_model/scene_model.h) $wanted, the page's (harness/live_page/scene_model.mjs) $page"

man=$build/packaging/interactive-rectangle.1
says "$source/README.md" "One window, $width by $height pixels, titled \"$title\"" "the model's window"
says "$source/README.md" "a red $side by $side square" "the model's square"
says "$source/README.md" "the $width by $height extent" "the model's window's size"
says "$man" "opens one window, $width by $height pixels, titled \\(lq$title\\(rq," "the model's window"
says "$man" "a red $side by $side square" "the model's square"
says "$man" "the $width by $height extent" "the model's window's size"
says "$man" "opens at $width by $height pixels at ($x, $y)" "the model's window's size and corner"
says "$man" "for_window [title=\"^$title\$\"]" "the model's window's title"
says "$source/docs/desktops.md" "for_window [title=\"^$title\$\"]" "the model's window's title"
says "$source/docs/desktops.md" "the window at ($x, $y), $width by $height, titled" "the model's window"
says "$source/docs/desktops.md" "the frame's outer corner at ($x, $y)" "the model's window's corner"
says "$source/docs/windows.md" "the window is $width by $height logical pixels" "the model's window's size"
says "$source/docs/web.md" "the canvas keeps its $width by $height scene" "the model's window's size"
says "$source/packaging/windows/interactive-rectangle.manifest" \
    "the window is a fixed $width by $height of logical" "the model's window's size"
